#pragma once

// e^x eight floats at a time, returning what the C library's expf returns on
// the machines that run it: there glibc's expf is its FMA build, which works
// in double precision from a table of 2^(i/32) and a polynomial of degree 3,
// and this is the same computation, operation for operation, in lanes. It
// holds only for |x| below 88 (no overflow, no underflow): other values, and
// NaN, take the library's own expf.

namespace vembrik
{

// AVX2 and FMA both (glibc takes its FMA build of expf on exactly these), and
// the library's expf agreeing with this one on a probe of the detector's range.
bool wideExponentialAvailable() noexcept;

// values[i] = expf (values[i]) for i < count; only where wideExponentialAvailable().
void wideExponentials (float* values, int count) noexcept;

} // namespace vembrik
