#pragma once

// The calls a sales return and a purchase return make alike, each on its own paths, with its own records
// and texts: the search for the document goods come back from, that document with its lines, the note
// asked for, and a page of the notes made.

#include "features/returns/services/reply_reading.h"

#include <string_view>

namespace kelvora::returns_replies {

struct NoteCallTexts {
    std::string_view document; // how a reading error names one document: "invoice"
    std::string_view note;     // and one note: "credit note"
    std::string_view notes;    // and a list of them: "credit notes"
    QString loadFailed;        // "Failed to load invoice"
    QString sendFailed;        // "Failed to process return"
    QString listFailed;        // "Failed to load returns"
};

template <class Hit, class Document, class Note, class Request>
class NoteCalls {
public:
    static constexpr int searchPageSize = 10;
    static constexpr int historyPageSize = 50;

    // `documents` answers the search and, below it by id, each document; `notes` takes the request and
    // lists the notes.
    NoteCalls(ApiClient& api, ApiPath documents, ApiPath notes, NoteCallTexts texts)
        : m_api(api), m_documents(std::move(documents)), m_notes(std::move(notes)), m_texts(std::move(texts))
    {
    }

    // The first page of the documents that `text` finds.
    QCoro::Task<Result<std::vector<Hit>>> search(QString text) const
    {
        ApiQuery q;
        q.add(QStringLiteral("search"), text).add(QStringLiteral("page"), QStringLiteral("1")).add(QStringLiteral("pageSize"), QString::number(searchPageSize));
        co_return co_await readReply<std::vector<Hit>>(m_api.get(m_documents, q), 200, QStringLiteral("Search failed"), [](const json& body) {
            return readRecords<Hit>(requiredList(body, "items"), "items");
        });
    }

    QCoro::Task<Result<Document>> document(QString id) const
    {
        const std::string_view what = m_texts.document;
        co_return co_await readReply<Document>(m_api.get(m_documents / id), 200, m_texts.loadFailed,
                                               [what](const json& body) { return readObject<Document>(body, what); });
    }

    // Only a 201 reply is a note; a refusal says the server's own message when it has one.
    QCoro::Task<Result<Note>> send(Request request) const
    {
        const std::string_view what = m_texts.note;
        co_return co_await readReply<Note>(m_api.post(m_notes, request.toJson()), 201, m_texts.sendFailed,
                                           [what](const json& body) { return readObject<Note>(body, what); }, true);
    }

    QCoro::Task<Result<std::vector<Note>>> notes(int page) const
    {
        ApiQuery q;
        q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(historyPageSize));
        const std::string_view what = m_texts.notes;
        co_return co_await readReply<std::vector<Note>>(m_api.get(m_notes, q), 200, m_texts.listFailed,
                                                        [what](const json& body) { return readRecords<Note>(body, what); });
    }

private:
    ApiClient& m_api;
    ApiPath m_documents;
    ApiPath m_notes;
    NoteCallTexts m_texts;
};

} // namespace kelvora::returns_replies
