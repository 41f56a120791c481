#include "core/relocation_pages.h"

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#endif

namespace kelvora {

#if defined(__linux__)
namespace {

#ifndef DT_RELRSZ
#define DT_RELRSZ 35
#endif
#ifndef DT_RELR
#define DT_RELR 36
#endif

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

struct Program {
    std::uintptr_t base = 0;
    const ElfW(Phdr)* headers = nullptr;
    int count = 0;

    // The loaded segment holding [begin, end), or nullptr.
    const ElfW(Phdr)* segmentOf(std::uintptr_t begin, std::uintptr_t end) const
    {
        for (int i = 0; i < count; ++i) {
            const ElfW(Phdr)& h = headers[i];
            const std::uintptr_t from = base + h.p_vaddr;
            if (h.p_type == PT_LOAD && begin >= from && end <= from + h.p_filesz && begin < end)
                return &h;
        }
        return nullptr;
    }

    // A table's address as the dynamic section holds it: the loader has made it absolute in place, or it
    // is still relative to where the program was loaded.
    Range table(std::uintptr_t address, std::uintptr_t size) const
    {
        if (segmentOf(address, address + size))
            return {address, address + size};
        if (segmentOf(base + address, base + address + size))
            return {base + address, base + address + size};
        return {};
    }
};

int findProgram(dl_phdr_info* info, size_t, void* data)
{
    // The program itself is the object whose headers the kernel handed to the loader.
    if (reinterpret_cast<std::uintptr_t>(info->dlpi_phdr) != getauxval(AT_PHDR))
        return 0;
    auto* program = static_cast<Program*>(data);
    program->base = info->dlpi_addr;
    program->headers = info->dlpi_phdr;
    program->count = info->dlpi_phnum;
    return 1;
}

} // namespace

long releaseRelocationPages()
{
    Program program;
    if (!dl_iterate_phdr(findProgram, &program) || !program.headers)
        return 0;
    const ElfW(Dyn)* dynamic = nullptr;
    for (int i = 0; i < program.count; ++i)
        if (program.headers[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(program.base + program.headers[i].p_vaddr);
    if (!dynamic)
        return 0;

    std::uintptr_t rela = 0, relaSize = 0, rel = 0, relSize = 0, relr = 0, relrSize = 0;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_RELA: rela = d->d_un.d_ptr; break;
        case DT_RELASZ: relaSize = d->d_un.d_val; break;
        case DT_REL: rel = d->d_un.d_ptr; break;
        case DT_RELSZ: relSize = d->d_un.d_val; break;
        case DT_RELR: relr = d->d_un.d_ptr; break;
        case DT_RELRSZ: relrSize = d->d_un.d_val; break;
        // A program that writes into its code while loading has pages that differ from its file.
        case DT_TEXTREL: return 0;
        case DT_FLAGS:
            if (d->d_un.d_val & DF_TEXTREL)
                return 0;
            break;
        default: break;
        }
    }

    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    long released = 0;
    for (const auto& [address, size] : {std::pair{rela, relaSize}, std::pair{rel, relSize}, std::pair{relr, relrSize}}) {
        if (!address || !size)
            continue;
        const Range range = program.table(address, size);
        const ElfW(Phdr)* segment = program.segmentOf(range.begin, range.end);
        // Only a segment nothing writes to: its pages are as the file has them. The table call-ins bind
        // through (DT_JMPREL) is not in these ranges and stays; the pages it or anything else shares with
        // them are kept too.
        if (!segment || (segment->p_flags & PF_W))
            continue;
        const std::uintptr_t begin = (range.begin + page - 1) & ~(page - 1);
        const std::uintptr_t end = range.end & ~(page - 1);
        if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0)
            released += long(end - begin);
    }
    return released;
}

#else

long releaseRelocationPages()
{
    return 0;
}

#endif

} // namespace kelvora
