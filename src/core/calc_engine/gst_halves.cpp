/*
 * Rounds one half and takes the other by subtraction, rounded again to clear floating-point
 * residue.
 */
#include "core/calc_engine/gst_halves.h"

#include "core/calc_engine/helpers.h"

namespace kelvora {

GstHalves splitGst(double gst)
{
    GstHalves h;
    h.cgst = roundTo2(gst / 2.0);
    h.sgst = roundTo2(gst - h.cgst);
    return h;
}

} // namespace kelvora
