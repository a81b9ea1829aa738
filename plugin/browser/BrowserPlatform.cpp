#include "browser/BrowserPlatform.h"

namespace vembrik
{

BrowserPlatform BrowserPlatform::macOSDesktop()
{
    BrowserPlatform p;
    p.rootDisplayName = "Macintosh HD";
    p.rootFolders = { "Applications", "Library", "System", "Users" };
    p.volumesCandidates = { juce::File ("/Volumes") };
    return p;
}

BrowserPlatform BrowserPlatform::linuxDesktop (const juce::String& userName)
{
    // Users keep audio under their home and mount drives under /media or
    // /mnt; udisks mounts removable media in a per-user folder, under
    // /run/media on some distributions and /media on others.
    BrowserPlatform p;
    p.rootDisplayName = "/";
    p.rootFolders = { "home", "media", "mnt" };
    if (userName.isNotEmpty() && ! userName.containsChar ('/'))
    {
        p.rootFolders.add ("run/media/" + userName);
        p.volumesCandidates.add (juce::File ("/run/media").getChildFile (userName));
        p.volumesCandidates.add (juce::File ("/media").getChildFile (userName));
    }
    p.volumesCandidates.add (juce::File ("/media"));
    return p;
}

BrowserPlatform BrowserPlatform::forThisMachine()
{
   #if JUCE_MAC
    return macOSDesktop();
   #else
    return linuxDesktop (juce::SystemStats::getLogonName());
   #endif
}

bool BrowserPlatform::isRoot (const juce::File& folder) const
{
    return folder.getFullPathName().equalsIgnoreCase (root.getFullPathName());
}

juce::File BrowserPlatform::volumesFolder() const
{
    for (const auto& candidate : volumesCandidates)
        if (candidate.isDirectory())
            return candidate;
    return {};
}

} // namespace vembrik
