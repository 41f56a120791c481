#pragma once

namespace kelvora {

// On Linux, Qt finds fonts through fontconfig, which reads its configuration and the system's font
// caches the first time it is asked (about 12 ms on a desktop with a few hundred faces). The first
// window needs it for its first line of text, and until then the program is busy with other things:
// making the application object, reading the preferences, building the window.
//
// startFontConfigWarmUp, called first thing in main, has fontconfig read all that on a thread of its own;
// finishFontConfigWarmUp waits for it, and is called before the first use of the font database
// (AppTheme::registerScreenFonts calls it). Both do nothing on other systems, and finish does nothing
// when nothing was started. Fontconfig sets up its one configuration safely when asked from two threads.
void startFontConfigWarmUp();
void finishFontConfigWarmUp();

} // namespace kelvora
