#pragma once

#include <QString>
#include <QStringList>

// Reads the start configuration's name from the command line: the flag c or C (after '-'
// or '/') followed by the name. Every other argument is ignored.
class CNotifierCommandLineInfo {
public:
    QString m_strConfigName = QStringLiteral("Default");
    bool m_bConfigGiven = false;
    QString m_strLastFlag;

    // One argument after the program name, with its leading '-' or '/' already stripped
    // when isFlag is set.
    void ParseParam(const QString& text, bool isFlag, bool isLast);
};

// Feeds each argument (without the program name) to ParseParam, stripping one leading '-'
// or '/' as a flag marker.
void ParseCommandLine(CNotifierCommandLineInfo& info, const QStringList& arguments);
