#pragma once

// The rate and block size every benchmark plays at, a host's usual pair.
namespace orrelin::bench
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
} // namespace orrelin::bench
