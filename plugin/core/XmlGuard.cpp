/*
 * Scans XML text without parsing it and rejects it when it is too large, nests too deep or holds
 * too many escapes. Comments, CDATA sections, declarations and processing instructions are skipped
 * whole, so their contents count toward neither limit.
 */
#include "core/XmlGuard.h"

#include <cstring>

namespace vembrik
{

bool isWithinXmlLimits (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) XmlLimits::largestBytes)
        return false;

    const auto* p = text.toRawUTF8();
    int depth = 0, escapes = 0;
    auto startsWith = [] (const char* at, const char* prefix) { return std::strncmp (at, prefix, std::strlen (prefix)) == 0; };
    // Moves p past the next occurrence of end, or to the terminating zero when the construct is
    // unterminated, so the scan always finishes.
    auto skipPast = [&] (const char* end)
    {
        const auto* found = std::strstr (p, end);
        p = found != nullptr ? found + std::strlen (end) : p + std::strlen (p);
    };

    while (*p != 0)
    {
        if (*p == '&')
        {
            if (++escapes > XmlLimits::mostEscapes)
                return false;
            ++p;
        }
        else if (*p != '<')
            ++p;
        else if (startsWith (p, "<!--"))
            skipPast ("-->");
        else if (startsWith (p, "<![CDATA["))
            skipPast ("]]>");
        else if (p[1] == '?' || p[1] == '!')
            skipPast (">");
        else if (p[1] == '/')
        {
            // A closing tag lowers the depth; for example, "<a><b/></a>" goes 1, 2, 1, 0.
            --depth;
            skipPast (">");
        }
        else
        {
            // An opening tag: its quoted values may hold '>' and escapes.
            if (++depth > XmlLimits::deepestNesting)
                return false;
            ++p;
            char quote = 0;
            for (; *p != 0; ++p)
            {
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                    else if (*p == '&' && ++escapes > XmlLimits::mostEscapes)
                        return false;
                }
                else if (*p == '"' || *p == '\'')
                    quote = *p;
                else if (*p == '>')
                {
                    // A self-closing tag undoes its own increase. A '>' inside quotes never
                    // reaches here, because the quote state steps over it.
                    if (p[-1] == '/')
                        --depth;
                    ++p;
                    break;
                }
            }
        }
    }
    return true;
}

bool isWithinXmlLimits (const juce::File& file)
{
    // The size is checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > XmlLimits::largestBytes)
        return false;
    return isWithinXmlLimits (file.loadFileAsString());
}

} // namespace vembrik
