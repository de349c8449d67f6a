#pragma once

namespace orrelin::editorSize
{
// The size the editor opens at when none is remembered, and the limits the musician
// resizes it within; a remembered size is brought within the same limits.
inline constexpr int defaultWidth = 1280, defaultHeight = 580;
inline constexpr int minimumWidth = 1020, minimumHeight = 500;
inline constexpr int maximumWidth = 1920, maximumHeight = 960;
} // namespace orrelin::editorSize
