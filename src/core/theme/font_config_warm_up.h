#pragma once

namespace kelvora {

// On Linux, Qt finds fonts through fontconfig, which reads its configuration and the system's font
// caches the first time it is asked (4-5 ms here, most of it parsing the configuration's XML). The first
// window needs it for its first line of text, and until then the program is busy with other things:
// loading its libraries, making the application object, reading the preferences.
//
// startFontConfigWarmUp has fontconfig read all that on a thread of its own; finishFontConfigWarmUp waits
// for it, and is called before the first use of the font database (AppTheme::registerScreenFonts calls
// it). The program starts it from its preinit function (main.cpp), before the libraries' initialisers
// have run: it uses nothing but the C library, pthreads and fontconfig. Both do nothing on other
// systems; finish does nothing when nothing was started, and a thread still running when the program
// ends is waited for then. Fontconfig sets up its one configuration safely when asked from two threads.
void startFontConfigWarmUp();
void finishFontConfigWarmUp();

} // namespace kelvora
