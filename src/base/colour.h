// Colours as the program writes them: 0x00BBGGRR (e.g. 15921906, 11534424).
#pragma once

namespace tolvan {

constexpr int RgbColour(int red, int green, int blue) {
    return red | green << 8 | blue << 16;
}
constexpr int RedOf(int colour) {
    return colour & 0xFF;
}
constexpr int GreenOf(int colour) {
    return colour >> 8 & 0xFF;
}
constexpr int BlueOf(int colour) {
    return colour >> 16 & 0xFF;
}

// Per channel: first + round(percent x (second - first) / 100).
int BlendColour(int first, int second, int percent);

}  // namespace tolvan
