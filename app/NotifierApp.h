#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

// The application object: reads the start configuration's name from the command line and
// runs the main window for the whole life of the program.
class CNotifierApp : public QApplication {
    Q_OBJECT
public:
    // arguments: the command line without the program name, as given (before Qt took its
    // own options out of argv).
    CNotifierApp(int& argc, char** argv, const QStringList& arguments);

    // Runs the main window until it ends; returns the process exit status. Where Kerbo runs
    // already for this user and display, brings its window to the front instead and ends.
    int InitInstance();

    QString m_strConfigName;
    // The name came from the command line; a Kerbo already running is asked to choose it.
    bool m_bConfigGiven = false;
    // Run the demo (a private IMAP server and settings of its own) even when configurations
    // are stored.
    bool m_bDemo = false;
    // The protocol log named on the command line (--protocol-log FILE), or empty.
    QString m_strProtocolLog;
    // Keep the settings in the portable file beside the program, whether or not its marker is
    // there.
    bool m_bPortable = false;
};

// The settings file of a portable Kerbo, Kerbo.ini in the program's folder, where the program
// is portable: asked to be, or with a file named "portable" in that folder. Empty otherwise: the
// settings are the user's own (the registry on Windows, the user's configuration folder on
// Linux).
QString PortableSettingsFile(const QString& programFolder, bool asked);
