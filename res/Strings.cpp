/*
 * Keeps the program's texts in one hash by numeric id and hands them out through Load, either
 * translated at the moment of the call or as written. An id without an entry gives a null QString.
 */
#include "res/Strings.h"

#include <QCoreApplication>
#include <QHash>

namespace {
struct Entry {
    const char* text;
    bool translated; // a text the user reads; names and addresses stay as they are
};
} // namespace

QString Strings::Load(int id) {
    // Built on the first call. QT_TRANSLATE_NOOP only marks a literal for lupdate, so the table
    // holds the English source texts.
    static const QHash<int, Entry> table = {
        {Ids::AboutMenu, {QT_TRANSLATE_NOOP("Strings", "&About Kerbo..."), true}},
        {Ids::SocketsFailed2,
         {QT_TRANSLATE_NOOP("Strings", "Windows sockets initialization failed."), true}},
        {Ids::SocketsFailed,
         {QT_TRANSLATE_NOOP("Strings", "Windows sockets initialization failed."), true}},
        {Ids::MemoryFormat, {QT_TRANSLATE_NOOP("Strings", "%lu KB"), true}},
        {Ids::Maker, {"Orvane", false}},
        {Ids::Author, {QT_TRANSLATE_NOOP("Strings", "The Kerbo developers"), true}},
        {Ids::Contact, {"kerbo@orvane.example", false}},
        {Ids::ProgramName, {"Kerbo", false}},
        {Ids::AboutPrompt, {QT_TRANSLATE_NOOP("Strings", "About Kerbo"), true}},
        {Ids::TrayAboutPrompt, {QT_TRANSLATE_NOOP("Strings", "About"), true}},
        {Ids::ResetAllPrompt,
         {QT_TRANSLATE_NOOP("Strings", "Reset Counters for ALL Configurations"), true}},
    };
    const auto entry = table.constFind(id);
    if (entry == table.constEnd())
        return {};
    // The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing
    // and the text stays English.
    return entry->translated ? QCoreApplication::translate("Strings", entry->text)
                             : QString::fromLatin1(entry->text);
}
