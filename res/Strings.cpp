/*
 * Looks up fixed texts by number in a hash that is built on the first call and shared by later
 * ones. An id without an entry gives a null string, not an error.
 */
#include "res/Strings.h"

#include <QHash>

QString Strings::Load(int id) {
    // Keys must be unique: a second entry with the same id would replace the first.
    static const QHash<int, QString> table = {
        {Ids::AboutMenu, QStringLiteral("&About Kerbo...")},
        {Ids::SocketsFailed2, QStringLiteral("Windows sockets initialization failed.")},
        {Ids::SocketsFailed, QStringLiteral("Windows sockets initialization failed.")},
        {Ids::MemoryFormat, QStringLiteral("%lu KB")},
        {Ids::Maker, QStringLiteral("Orvane")},
        {Ids::Author, QStringLiteral("The Kerbo developers")},
        {Ids::Contact, QStringLiteral("kerbo@orvane.example")},
        {Ids::ProgramName, QStringLiteral("Kerbo")},
        {Ids::AboutPrompt, QStringLiteral("About Kerbo")},
        {Ids::TrayAboutPrompt, QStringLiteral("About")},
        {Ids::ResetAllPrompt, QStringLiteral("Reset Counters for ALL Configurations")},
    };
    return table.value(id);
}
