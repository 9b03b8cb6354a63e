// The response reader: whatever the bytes, no response it hands out is larger than the cap,
// what it holds stays within what it was given, and the responses do not depend on how the
// bytes were split on the way. The first input byte chooses the piece size.
#include "fuzz/FuzzCheck.h"
#include "imap/ImapLineReader.h"

#include <cstdint>

namespace {

constexpr qsizetype cap = 4096;

qsizetype SizeOf(const ImapResponseLine& response) {
    qsizetype size = response.text.size();
    for (const QByteArray& literal : response.literals)
        size += literal.size();
    return size;
}

struct Cut {
    QList<ImapResponseLine> responses;
    bool tooLong = false;
};

Cut CutInPieces(QByteArrayView bytes, qsizetype piece) {
    ImapLineReader reader(cap);
    Cut cut;
    for (qsizetype at = 0; at < bytes.size() && !cut.tooLong; at += piece) {
        reader.Append(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        FUZZ_CHECK(reader.PendingBytes() <= bytes.size());
        ImapResponseLine response;
        ImapLineReader::Result result;
        while ((result = reader.Next(response)) == ImapLineReader::Result::Response) {
            FUZZ_CHECK(SizeOf(response) <= cap);
            FUZZ_CHECK(!response.text.contains('\n'));
            cut.responses.append(response);
        }
        cut.tooLong = result == ImapLineReader::Result::TooLong;
    }
    return cut;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView bytes(data + 1, qsizetype(size) - 1);
    const Cut whole = CutInPieces(bytes, qMax<qsizetype>(bytes.size(), 1));
    const Cut pieces = CutInPieces(bytes, piece);
    FUZZ_CHECK(whole.tooLong == pieces.tooLong);
    FUZZ_CHECK(whole.responses.size() == pieces.responses.size());
    for (qsizetype i = 0; i < whole.responses.size(); ++i) {
        FUZZ_CHECK(whole.responses[i].text == pieces.responses[i].text);
        FUZZ_CHECK(whole.responses[i].literals == pieces.responses[i].literals);
    }
    return 0;
}
