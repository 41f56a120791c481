#pragma once

// The split of a GST amount into its central and state halves, shared with the stand-in server so that
// the halves it stores are the ones the client shows and prints.

namespace kelvora {

// The two halves of a GST amount: CGST is the half rounded to paise (the odd paisa goes to whichever
// half the stored value of gst / 2 favours), SGST the rest, so the halves always add up to the GST.
// Every figure that shows CGST and SGST beside each other (the counter, the printed invoices, the
// notes, the server's stored halves and its books) splits its GST with this one rule.
struct GstHalves {
    double cgst = 0.0;
    double sgst = 0.0;
};
GstHalves splitGst(double gst);

} // namespace kelvora
