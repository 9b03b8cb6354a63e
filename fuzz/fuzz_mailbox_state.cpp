// The response parser together with the mailbox state: responses cut from the input are
// applied one by one, search results added to the sets as a check does, and after each the
// state must hold together: no set reaches past the message count, no number outside the
// mailbox comes out of a search, no count exceeds the mailbox.
#include "fuzz/FuzzCheck.h"
#include "imap/ImapLineReader.h"
#include "imap/ImapMailboxState.h"

#include <cstdint>

namespace {

void CheckSet(const MessageNumberSet& set, int messageCount) {
    const int count = qMax(messageCount, 0);
    FUZZ_CHECK(set.GetSize() <= qsizetype(count) + 1);
    FUZZ_CHECK(set.CountMembers() <= count);
}

void CheckState(const ImapMailboxState& state) {
    CheckSet(state.newMessages, state.messageCount);
    CheckSet(state.acknowledgedMessages, state.messageCount);
    CheckSet(state.reportedMessages, state.messageCount);
    FUZZ_CHECK(state.oldMessages >= 0 && state.oldMessages <= qMax(state.messageCount, 0));
    FUZZ_CHECK(state.firstNewMessage >= 1);
}

// What a check does with one response of a search reply.
void TakeSearch(ImapMailboxState& state, const ImapResponseLine& response, bool acknowledge) {
    const QList<ImapResponseLine> lines{response};
    const QList<unsigned> numbers = state.SearchResults(lines);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        FUZZ_CHECK(numbers[i] >= 1 && int(numbers[i]) <= state.messageCount);
        FUZZ_CHECK(i == 0 || numbers[i - 1] < numbers[i]);
        state.newMessages.Add(numbers[i]);
        state.reportedMessages.Add(numbers[i]);
    }
    const int count = state.EsearchCount(lines, "a1");
    FUZZ_CHECK(count >= 0 && count <= qMax(state.messageCount, 0));
    if (acknowledge)
        state.acknowledgedMessages.Merge(state.newMessages);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    ImapMailboxState state;
    // The first byte chooses whether a count is known from the start, as after a SELECT.
    if (data[0] & 1)
        state.Exists(data[1]);
    const bool acknowledge = data[0] & 2;
    ImapLineReader reader(1 << 16);
    reader.Append(QByteArrayView(data + 2, qsizetype(size) - 2));
    ImapResponseLine response;
    while (reader.Next(response) == ImapLineReader::Result::Response) {
        state.Apply(response);
        CheckState(state);
        TakeSearch(state, response, acknowledge);
        CheckState(state);
    }
    return 0;
}
