#pragma once

// The printing module (libcups): what it exports, for services/printing.

#include "services/printing/cups_spooler.h"

#include <QStringList>

namespace kelvora::cupsmodule {

inline constexpr char kModule[] = "kelvora_cups";

// A spooler making the calls of libcups against the default scheduler; the caller owns it.
inline constexpr char kCreateSpooler[] = "kelvoraCreateCupsSpooler";
using CreateSpooler = CupsSpooler* (*)();

// The names of the scheduler's destinations (instances left out), into `names`.
inline constexpr char kDestinations[] = "kelvoraCupsDestinations";
using Destinations = void (*)(QStringList* names);

} // namespace kelvora::cupsmodule
