#pragma once

#include "services/pdf/layout.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/table.h"

#include <memory>

namespace kelvora {

// A flowing sequence of pages: the header block is painted at the top of every page and the content
// below it runs on from page to page. A block moves whole to the next page when it does not fit on
// the current one; a table breaks between its rows and repeats its heading rows; a gap that does not
// fit ends the page and is dropped. Content that cannot fit even on an empty page is a fault.
class FlowDocument {
public:
    FlowDocument(PdfPageWriter& writer, BlockPtr header);

    void addGap(double height);
    void addBlock(const BlockPtr& block);
    void addTable(const Table& table);

private:
    void newPage();
    double room() const { return m_bottom - m_y; }

    PdfPageWriter& m_writer;
    BlockPtr m_header;
    double m_width = 0.0;
    double m_left = 0.0;
    double m_bottom = 0.0;
    double m_contentTop = 0.0;
    double m_y = 0.0;
};

} // namespace kelvora
