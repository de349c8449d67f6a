#pragma once

// Constants the tests build their signals and expectations from, in double
// precision (the engine's own are float).
namespace orrelin::test
{
inline constexpr double pi = 3.14159265358979323846;
} // namespace orrelin::test
