#pragma once

namespace kelvora {

// The dynamic loader reads the program's whole relocation table before main (some 40,000 entries, close
// to 1 MB, mostly the virtual function tables of the widgets) and never again: calls into the libraries
// are bound through a table of their own, which stays. Called first thing in main, this gives back the
// pages that hold only the relocation table, so that they no longer count in the program's memory; were
// one read again, it would come back from the program's file as it is. Linux only; elsewhere, or when the
// table cannot be found, nothing is done. Returns the number of bytes given back.
long releaseRelocationPages();

} // namespace kelvora
