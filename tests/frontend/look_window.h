#pragma once
// The small window the look tests draw the race into, and their frame step.
namespace look_window {
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 360;
inline constexpr float kDt = 1.0f / 60.0f;
}  // namespace look_window
