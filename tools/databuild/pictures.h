// The pictures the window shows, drawn at build time and written as 24-bit BMP files:
// the title picture, the icon in two sizes and the About box; and the icon for the
// desktop's menus and for the Windows program.
#pragma once

#include <string>
#include <vector>

constexpr int TITLE_WIDTH = 215;
constexpr int TITLE_HEIGHT = 228;
constexpr int ABOUT_WIDTH = 205;  // fits inside the 215-pixel window unscaled
constexpr int ABOUT_HEIGHT = 120;

// Draws the picture a generator names ("title", "icon 32", "icon 16", "about") into path.
// Throws on failure or on a generator it does not know.
void WritePicture(const std::string& path, const std::string& generator, const std::string& version);

// The icon as the desktop's icon theme takes it: a square PNG of size pixels, or SVG.
void WriteIconPng(const std::string& path, int size);
void WriteIconSvg(const std::string& path);
// The icon as a Windows program carries it: one .ico file holding each size, in pixels.
void WriteIconIco(const std::string& path, const std::vector<int>& sizes);
