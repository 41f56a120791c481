#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace kelvora {

// The parts of the client that need a large library of their own (sound, the credential store, the
// print spooler, PDF pages, the network) are shared modules beside the executable, loaded the first
// time they are used, so that starting the client and showing its first window never waits for those
// libraries. Large data the first window does not need (the documents' fonts) is shipped beside them
// the same way.
//
// Modules are looked for beside the executable, and nowhere else: the client carries no other folder
// to load code from. Programs run from the build tree away from the modules (the tests, benchmarks and
// fuzz replays) add the build tree's module folder with addModuleFolder, from a source file only they
// are built with (kelvora_find_modules_in_build_tree in src/CMakeLists.txt).
//
// The address of the function `symbol` in the module `module` (for "kelvora_sound", the file
// libkelvora_sound.so beside the executable), or nullptr when the module or the function cannot be
// found; the reason is logged once per module. Thread-safe; a module stays loaded.
QFunctionPointer moduleFunction(const char* module, const char* symbol);

// The path of a file shipped beside the modules (for "kelvora_document_fonts.rcc"), or an empty string
// when there is none.
QString moduleFilePath(const QString& name);

// Another folder to look in after the executable's own, for programs of the build tree only.
void addModuleFolder(const QString& folder);

// The folders looked in, in order.
QStringList moduleFolders();

template <class Function>
Function moduleFunction(const char* module, const char* symbol)
{
    return reinterpret_cast<Function>(moduleFunction(module, symbol));
}

} // namespace kelvora
