#pragma once

#include <QFunctionPointer>
#include <QString>

namespace kelvora {

// The parts of the client that need a large library of their own (sound, the credential store, the
// print spooler, PDF pages, the network) are shared modules beside the executable, loaded the first
// time they are used, so that starting the client and showing its first window never waits for those
// libraries. Large data the first window does not need (the documents' fonts) is shipped beside them
// the same way.
//
// The address of the function `symbol` in the module `module` (for "kelvora_sound", the file
// libkelvora_sound.so beside the executable, or in the build tree), or nullptr when the module or the
// function cannot be found; the reason is logged once per module. Thread-safe; a module stays loaded.
QFunctionPointer moduleFunction(const char* module, const char* symbol);

// The path of a file shipped beside the modules (for "kelvora_document_fonts.rcc", beside the executable
// or in the build tree), or an empty string when there is none.
QString moduleFilePath(const QString& name);

template <class Function>
Function moduleFunction(const char* module, const char* symbol)
{
    return reinterpret_cast<Function>(moduleFunction(module, symbol));
}

} // namespace kelvora
