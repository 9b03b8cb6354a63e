<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Autostart</name>
    <message>
        <source>Kerbo could not write %1: %2</source>
        <translation>Kerbo konnte %1 nicht schreiben: %2</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>Der Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Kerbo could not remove %1: %2</source>
        <translation>Kerbo konnte %1 nicht entfernen: %2</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Kerbo</source>
        <translation>Über Kerbo</translation>
    </message>
    <message>
        <source>Kerbo Version %1</source>
        <translation>Kerbo Version %1</translation>
    </message>
    <message>
        <source>Written by:</source>
        <translation>Geschrieben von:</translation>
    </message>
    <message>
        <source>Copyright © 2026 Orvane. All rights reserved.
Kerbo comes with no warranty of any kind.</source>
        <translation>Copyright © 2026 Orvane. Alle Rechte vorbehalten.
Kerbo wird ohne jegliche Gewährleistung bereitgestellt.</translation>
    </message>
    <message>
        <source>System Stats</source>
        <translation>Systeminformationen</translation>
    </message>
    <message>
        <source>Physical Memory:</source>
        <translation>Arbeitsspeicher:</translation>
    </message>
</context>
<context>
    <name>CCertificateDlg</name>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>no host name</source>
        <translation>kein Rechnername</translation>
    </message>
    <message>
        <source>It was issued by an authority this computer does not know.</source>
        <translation>Es wurde von einer Zertifizierungsstelle ausgestellt, die dieser Rechner nicht kennt.</translation>
    </message>
    <message>
        <source>It is self-signed: no authority this computer knows vouches for it.</source>
        <translation>Es ist selbst signiert: Keine Zertifizierungsstelle, die dieser Rechner kennt, bürgt dafür.</translation>
    </message>
    <message>
        <source>It was issued for another host name: %1.</source>
        <translation>Es wurde für einen anderen Rechnernamen ausgestellt: %1.</translation>
    </message>
    <message>
        <source>It expired on %1.</source>
        <translation>Es ist am %1 abgelaufen.</translation>
    </message>
    <message>
        <source>It is not valid before %1.</source>
        <translation>Es ist erst ab %1 gültig.</translation>
    </message>
    <message>
        <source>Its issuer has revoked it.</source>
        <translation>Der Aussteller hat es widerrufen.</translation>
    </message>
    <message>
        <source>It failed a check named in the details below.</source>
        <translation>Es hat eine Prüfung nicht bestanden, die unten in den Details genannt ist.</translation>
    </message>
    <message>
        <source>Kerbo - Certificate</source>
        <translation>Kerbo - Zertifikat</translation>
    </message>
    <message>
        <source>The certificate of the server for configuration &quot;%1&quot; could not be verified.</source>
        <translation>Das Zertifikat des Servers der Konfiguration „%1“ konnte nicht überprüft werden.</translation>
    </message>
    <message>
        <source>Details: %1</source>
        <translation>Details: %1</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Inhaber:</translation>
    </message>
    <message>
        <source>Issuer:</source>
        <translation>Aussteller:</translation>
    </message>
    <message>
        <source>Valid from:</source>
        <translation>Gültig ab:</translation>
    </message>
    <message>
        <source>Valid until:</source>
        <translation>Gültig bis:</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint:</source>
        <translation>SHA-256-Fingerabdruck:</translation>
    </message>
    <message>
        <source>&amp;Trust</source>
        <translation>&amp;Vertrauen</translation>
    </message>
    <message>
        <source>Trust this certificate only if the fingerprint is the one your mail provider gives. Kerbo then accepts it for this configuration until you forget it on the Server Information page of the options.</source>
        <translation>Vertrauen Sie diesem Zertifikat nur, wenn der Fingerabdruck mit dem Ihres E-Mail-Anbieters übereinstimmt. Kerbo akzeptiert es dann für diese Konfiguration, bis Sie es auf der Seite „Serverinformationen“ der Einstellungen vergessen.</translation>
    </message>
</context>
<context>
    <name>CDemo</name>
    <message>
        <source>the demo IMAP server (Dovecot) did not start</source>
        <translation>der IMAP-Server der Demo (Dovecot) ist nicht gestartet</translation>
    </message>
    <message>
        <source>its mail server needs packages that are not installed: %1</source>
        <translation>ihr Mailserver braucht Pakete, die nicht installiert sind: %1</translation>
    </message>
    <message>
        <source>it needs the Dovecot mail server, which runs on Linux only</source>
        <translation>sie braucht den Mailserver Dovecot, der nur unter Linux läuft</translation>
    </message>
    <message>
        <source>no temporary directory could be made</source>
        <translation>es konnte kein temporärer Ordner angelegt werden</translation>
    </message>
    <message>
        <source>the demo files could not be written in %1</source>
        <translation>die Dateien der Demo konnten nicht in %1 geschrieben werden</translation>
    </message>
    <message>
        <source>the demo settings could not be written</source>
        <translation>die Einstellungen der Demo konnten nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>CDesktop</name>
    <message>
        <source>Kerbo cannot play the sound file %1: this system plays WAV files and the types its media framework decodes, which this one&apos;s is not.</source>
        <translation>Kerbo kann die Klangdatei %1 nicht abspielen: Dieses System spielt WAV-Dateien und die Dateitypen, die sein Multimedia-System dekodiert, und diese gehört nicht dazu.</translation>
    </message>
    <message>
        <source>Kerbo could not play the MIDI file %1: %2</source>
        <translation>Kerbo konnte die MIDI-Datei %1 nicht abspielen: %2</translation>
    </message>
    <message>
        <source>Kerbo could not play the sound file %1.</source>
        <translation>Kerbo konnte die Klangdatei %1 nicht abspielen.</translation>
    </message>
    <message>
        <source>Kerbo cannot play the sound file %1: Windows plays WAV (.wav) and MIDI (.mid) files only.</source>
        <translation>Kerbo kann die Klangdatei %1 nicht abspielen: Windows spielt nur WAV- (.wav) und MIDI-Dateien (.mid).</translation>
    </message>
</context>
<context>
    <name>CDesktopNotifications</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Mark as read</source>
        <translation>Als gelesen markieren</translation>
    </message>
    <message>
        <source>Mute for 1 hour</source>
        <translation>1 Stunde stummschalten</translation>
    </message>
    <message>
        <source>Run Mail Client</source>
        <translation>E-Mail-Programm starten</translation>
    </message>
</context>
<context>
    <name>CFolderListing</name>
    <message>
        <source>The connection failed</source>
        <translation>Die Verbindung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The server refused to list the folders</source>
        <translation>Der Server hat das Auflisten der Ordner abgelehnt</translation>
    </message>
    <message>
        <source>The server did not answer in time</source>
        <translation>Der Server hat nicht rechtzeitig geantwortet</translation>
    </message>
</context>
<context>
    <name>CFolderPickerDlg</name>
    <message>
        <source>More Folders</source>
        <translation>Weitere Ordner</translation>
    </message>
    <message>
        <source>Kerbo watches the Mail Box %1 and the folders ticked here, on the same connection.</source>
        <translation>Kerbo überwacht das Postfach %1 und die hier angehakten Ordner über dieselbe Verbindung.</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Unread</source>
        <translation>Ungelesen</translation>
    </message>
    <message>
        <source>Folder to add</source>
        <translation>Hinzuzufügender Ordner</translation>
    </message>
    <message>
        <source>a folder&apos;s name, as the server writes it</source>
        <translation>der Name eines Ordners, wie der Server ihn schreibt</translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Show Junk, Trash, Sent, Drafts</source>
        <translation>Spam, Papierkorb, Gesendet, Entwürfe zeigen</translation>
    </message>
    <message>
        <source>&amp;List Folders</source>
        <translation>Ordner auf&amp;listen</translation>
    </message>
    <message>
        <source>Listing the folders on %1...</source>
        <translation>Die Ordner auf %1 werden aufgelistet...</translation>
    </message>
    <message>
        <source>The folders could not be listed: %1</source>
        <translation>Die Ordner konnten nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>Folders on the server: %1.</source>
        <translation>Ordner auf dem Server: %1.</translation>
    </message>
</context>
<context>
    <name>CImapErrorDlg</name>
    <message>
        <source>IMAP4 Error</source>
        <translation>IMAP4-Fehler</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>CImapSession</name>
    <message>
        <source>An access token is sent only over an encrypted connection</source>
        <translation>Ein Zugriffstoken wird nur über eine verschlüsselte Verbindung gesendet</translation>
    </message>
    <message>
        <source>The server offers no sign-in with an access token</source>
        <translation>Der Server bietet keine Anmeldung mit Zugriffstoken an</translation>
    </message>
    <message>
        <source>The user name or access token holds a character that cannot be sent</source>
        <translation>Der Benutzername oder das Zugriffstoken enthält ein Zeichen, das nicht gesendet werden kann</translation>
    </message>
    <message>
        <source>The server refused the access token: %1</source>
        <translation>Der Server hat das Zugriffstoken abgelehnt: %1</translation>
    </message>
    <message>
        <source>The server did not answer in time</source>
        <translation>Der Server hat nicht rechtzeitig geantwortet</translation>
    </message>
    <message>
        <source>The session is not logged in</source>
        <translation>Die Sitzung ist nicht angemeldet</translation>
    </message>
    <message>
        <source>The connection security setting %1 is not known</source>
        <translation>Die Einstellung %1 für die Verbindungssicherheit ist unbekannt</translation>
    </message>
    <message>
        <source>The connection failed</source>
        <translation>Die Verbindung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The server sent no greeting</source>
        <translation>Der Server hat keine Begrüßung gesendet</translation>
    </message>
    <message>
        <source>The server refused the connection: %1</source>
        <translation>Der Server hat die Verbindung abgelehnt: %1</translation>
    </message>
    <message>
        <source>The server did not answer as an IMAP server</source>
        <translation>Der Server hat nicht wie ein IMAP-Server geantwortet</translation>
    </message>
    <message>
        <source>The server offers no encryption</source>
        <translation>Der Server bietet keine Verschlüsselung an</translation>
    </message>
    <message>
        <source>The server refused to start encryption</source>
        <translation>Der Server hat es abgelehnt, die Verschlüsselung zu beginnen</translation>
    </message>
    <message>
        <source>The server sent data before encryption began</source>
        <translation>Der Server hat Daten gesendet, bevor die Verschlüsselung begann</translation>
    </message>
    <message>
        <source>The server does not accept a password on this connection</source>
        <translation>Der Server nimmt auf dieser Verbindung kein Passwort an</translation>
    </message>
    <message>
        <source>The user name or password holds a character that cannot be sent</source>
        <translation>Der Benutzername oder das Passwort enthält ein Zeichen, das nicht gesendet werden kann</translation>
    </message>
    <message>
        <source>The server refused the login: %1</source>
        <translation>Der Server hat die Anmeldung abgelehnt: %1</translation>
    </message>
    <message>
        <source>The server sent a reply larger than %L1 MiB</source>
        <translation>Der Server hat eine Antwort gesendet, die größer als %L1 MiB ist</translation>
    </message>
    <message>
        <source>The server ended the session: %1</source>
        <translation>Der Server hat die Sitzung beendet: %1</translation>
    </message>
    <message>
        <source>The connection was closed</source>
        <translation>Die Verbindung wurde geschlossen</translation>
    </message>
</context>
<context>
    <name>CLoopbackRedirect</name>
    <message>
        <source>No answer came from the browser in time.</source>
        <translation>Vom Browser kam nicht rechtzeitig eine Antwort.</translation>
    </message>
    <message>
        <source>This is not the sign-in Kerbo is waiting for. Nothing was signed in.</source>
        <translation>Das ist nicht die Anmeldung, auf die Kerbo wartet. Es wurde nichts angemeldet.</translation>
    </message>
    <message>
        <source>The sign-in did not succeed. You can close this window.</source>
        <translation>Die Anmeldung ist nicht gelungen. Sie können dieses Fenster schließen.</translation>
    </message>
    <message>
        <source>The provider did not grant access: %1</source>
        <translation>Der Anbieter hat den Zugriff nicht gewährt: %1</translation>
    </message>
    <message>
        <source>Kerbo is signed in. You can close this window.</source>
        <translation>Kerbo ist angemeldet. Sie können dieses Fenster schließen.</translation>
    </message>
</context>
<context>
    <name>CMailboxSlot</name>
    <message>
        <source>An access token is sent only over an encrypted connection: choose STARTTLS or SSL/TLS for this configuration.</source>
        <translation>Ein Zugriffstoken wird nur über eine verschlüsselte Verbindung gesendet: Wählen Sie STARTTLS oder SSL/TLS für diese Konfiguration.</translation>
    </message>
</context>
<context>
    <name>CMailboxTable</name>
    <message>
        <source>it could not be stored.</source>
        <translation>sie konnte nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>CMuteState</name>
    <message>
        <source>muted by the desktop</source>
        <translation>vom Desktop stummgeschaltet</translation>
    </message>
    <message>
        <source>muted until %1</source>
        <translation>stummgeschaltet bis %1</translation>
    </message>
</context>
<context>
    <name>CMyConfigPropertyPage</name>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Configuration:</source>
        <translation>Konfiguration:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Default Configuration at Start:</source>
        <translation>Konfiguration beim Start:</translation>
    </message>
    <message>
        <source>A configuration name cannot contain &quot;\&quot; or &quot;/&quot;.</source>
        <translation>Ein Konfigurationsname darf weder „\“ noch „/“ enthalten.</translation>
    </message>
    <message>
        <source>A configuration name can have at most %L1 characters; this one has %L2.</source>
        <translation>Ein Konfigurationsname darf höchstens %L1 Zeichen lang sein; dieser hat %L2.</translation>
    </message>
    <message>
        <source>Nothing was stored.</source>
        <translation>Es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>The configuration was not saved.</source>
        <translation>Die Konfiguration wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>No configuration was deleted.</source>
        <translation>Es wurde keine Konfiguration gelöscht.</translation>
    </message>
    <message>
        <source>Line %1 of the settings file is damaged: %2
Kerbo does not watch this configuration; saving it replaces its lines.</source>
        <translation>Zeile %1 der Einstellungsdatei ist beschädigt: %2
Kerbo überwacht diese Konfiguration nicht; beim Speichern werden ihre Zeilen ersetzt.</translation>
    </message>
</context>
<context>
    <name>CMyPropertyPage1</name>
    <message>
        <source>Server Information</source>
        <translation>Serverinformationen</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>SSL/TLS</source>
        <translation>SSL/TLS</translation>
    </message>
    <message>
        <source>STARTTLS</source>
        <translation>STARTTLS</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Automatic: SSL/TLS on port 993, STARTTLS on every other port.
None sends your password across the network unencrypted.</source>
        <translation>Automatisch: SSL/TLS auf Port 993, STARTTLS auf allen anderen Ports.
Mit „Keine“ wird Ihr Passwort unverschlüsselt über das Netzwerk gesendet.</translation>
    </message>
    <message>
        <source>&amp;Forget</source>
        <translation>&amp;Vergessen</translation>
    </message>
    <message>
        <source>Use IDLE</source>
        <translation>IDLE verwenden</translation>
    </message>
    <message>
        <source>Let the server announce new mail at once where it can, between polls.</source>
        <translation>Der Server meldet neue E-Mails zwischen den Abfragen sofort, wo er es kann.</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>IMAP Server:</source>
        <translation>IMAP-Server:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Mail Box:</source>
        <translation>Postfach:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Verschlüsselung:</translation>
    </message>
    <message>
        <source>Trusted certificate:</source>
        <translation>Vertrauenswürdiges Zertifikat:</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Der Port</translation>
    </message>
    <message>
        <source>Without encryption your password crosses the network unencrypted, where others can read it.
Connect without encryption?</source>
        <translation>Ohne Verschlüsselung wird Ihr Passwort unverschlüsselt über das Netzwerk gesendet, wo andere es lesen können.
Ohne Verschlüsselung verbinden?</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>OAuth 2.0</source>
        <translation>OAuth 2.0</translation>
    </message>
    <message>
        <source>Token command</source>
        <translation>Token-Befehl</translation>
    </message>
    <message>
        <source>Sign in with:</source>
        <translation>Anmelden mit:</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>only where the provider asks one</source>
        <translation>nur wenn der Anbieter eines verlangt</translation>
    </message>
    <message>
        <source>Sign &amp;in...</source>
        <translation>A&amp;nmelden...</translation>
    </message>
    <message>
        <source>Provider:</source>
        <translation>Anbieter:</translation>
    </message>
    <message>
        <source>Authorization URL:</source>
        <translation>Autorisierungs-URL:</translation>
    </message>
    <message>
        <source>Token URL:</source>
        <translation>Token-URL:</translation>
    </message>
    <message>
        <source>Scopes:</source>
        <translation>Bereiche:</translation>
    </message>
    <message>
        <source>Client ID:</source>
        <translation>Client-ID:</translation>
    </message>
    <message>
        <source>Client secret:</source>
        <translation>Client-Geheimnis:</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Befehl:</translation>
    </message>
    <message>
        <source>Signed in.</source>
        <translation>Angemeldet.</translation>
    </message>
    <message>
        <source>Not signed in.</source>
        <translation>Nicht angemeldet.</translation>
    </message>
    <message>
        <source>Waiting for the browser...</source>
        <translation>Warten auf den Browser...</translation>
    </message>
    <message>
        <source>The provider gave no refresh token.</source>
        <translation>Der Anbieter hat kein Aktualisierungstoken geliefert.</translation>
    </message>
    <message>
        <source>A program and its arguments, run without a shell; its first line of output is the access token.
Quote arguments with spaces in &apos;...&apos; or &quot;...&quot;.</source>
        <translation>Ein Programm mit seinen Argumenten, ohne Shell ausgeführt; seine erste Ausgabezeile ist das Zugriffstoken.
Argumente mit Leerzeichen in &apos;...&apos; oder &quot;...&quot; setzen.</translation>
    </message>
    <message>
        <source>More folders:</source>
        <translation>Weitere Ordner:</translation>
    </message>
    <message>
        <source>F&amp;olders...</source>
        <translation>&amp;Ordner...</translation>
    </message>
    <message>
        <source>Choose more folders of this account to watch, on the same connection.</source>
        <translation>Weitere Ordner dieses Kontos wählen, die über dieselbe Verbindung überwacht werden.</translation>
    </message>
</context>
<context>
    <name>CMyPropertyPage2</name>
    <message>
        <source>Show the unread count on the tray icon</source>
        <translation>Anzahl ungelesener E-Mails am Symbol im Infobereich anzeigen</translation>
    </message>
    <message>
        <source>Quiet hours from</source>
        <translation>Ruhezeit von</translation>
    </message>
    <message>
        <source>to</source>
        <comment>quiet hours</comment>
        <translation>bis</translation>
    </message>
    <message>
        <source>Quiet hours begin</source>
        <translation>Beginn der Ruhezeit</translation>
    </message>
    <message>
        <source>Mon</source>
        <comment>Monday</comment>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <comment>Tuesday</comment>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <comment>Wednesday</comment>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <comment>Thursday</comment>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <comment>Friday</comment>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <comment>Saturday</comment>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <comment>Sunday</comment>
        <translation>So</translation>
    </message>
    <message>
        <source>Icon Files (*.ico)</source>
        <translation>Symboldateien (*.ico)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Notification Options</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>Check for new mail every</source>
        <translation>Auf neue E-Mails prüfen alle</translation>
    </message>
    <message>
        <source>Minute(s). (Same for all Configurations)</source>
        <translation>Minute(n). (Gilt für alle Konfigurationen)</translation>
    </message>
    <message>
        <source>Beep</source>
        <translation>Signalton</translation>
    </message>
    <message>
        <source>Flash Window</source>
        <translation>Fenster blinken lassen</translation>
    </message>
    <message>
        <source>Play sound:</source>
        <translation>Klang abspielen:</translation>
    </message>
    <message>
        <source>Run Mail Client</source>
        <translation>E-Mail-Programm starten</translation>
    </message>
    <message>
        <source>Bring Mail Client to Foreground if Running</source>
        <translation>Laufendes E-Mail-Programm in den Vordergrund holen</translation>
    </message>
    <message>
        <source>Display Message Box</source>
        <translation>Meldungsfenster anzeigen</translation>
    </message>
    <message>
        <source>Desktop notification</source>
        <translation>Desktop-Benachrichtigung</translation>
    </message>
    <message>
        <source>Show sender and subject</source>
        <translation>Absender und Betreff anzeigen</translation>
    </message>
    <message>
        <source>New Mail Icon:</source>
        <translation>Symbol für neue E-Mails:</translation>
    </message>
    <message>
        <source>No Mail Icon:</source>
        <translation>Symbol ohne neue E-Mails:</translation>
    </message>
    <message>
        <source>Start Kerbo when I log in</source>
        <translation>Kerbo bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>The check interval</source>
        <translation>Das Prüfintervall</translation>
    </message>
    <message>
        <source>New Mail Notification Sound</source>
        <translation>Klang für neue E-Mails</translation>
    </message>
    <message>
        <source>Sound Files (*.wav *.mid)</source>
        <translation>Klangdateien (*.wav *.mid)</translation>
    </message>
    <message>
        <source>New Mail Icon File</source>
        <translation>Symboldatei für neue E-Mails</translation>
    </message>
    <message>
        <source>No Mail Icon File</source>
        <translation>Symboldatei ohne neue E-Mails</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <comment>sound file</comment>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <comment>new mail icon</comment>
        <translation>D&amp;urchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <comment>no mail icon</comment>
        <translation>Du&amp;rchsuchen...</translation>
    </message>
    <message>
        <source>Sound file</source>
        <translation>Klangdatei</translation>
    </message>
    <message>
        <source>Write a protocol log</source>
        <translation>Protokolldatei schreiben</translation>
    </message>
    <message>
        <source>What Kerbo and the mail servers say to each other goes to %1 for a bug report, with passwords and tokens masked</source>
        <translation>Was Kerbo und die Mailserver einander senden, kommt für einen Fehlerbericht in %1; Passwörter und Token werden unkenntlich gemacht</translation>
    </message>
</context>
<context>
    <name>CMyPropertySheet</name>
    <message>
        <source>Options</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Kerbo could not store the settings in %1.
Your changes are not saved.</source>
        <translation>Kerbo konnte die Einstellungen nicht in %1 speichern.
Ihre Änderungen sind nicht gespeichert.</translation>
    </message>
</context>
<context>
    <name>CNewMailDlg</name>
    <message>
        <source>Mark as read</source>
        <translation>Als gelesen markieren</translation>
    </message>
    <message>
        <source>Kerbo - New Mail</source>
        <translation>Kerbo - Neue E-Mails</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>CNewMailNotifier</name>
    <message>
        <source>1 new message while muted</source>
        <translation>1 neue E-Mail während der Stummschaltung</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages while muted</source>
        <translation>
            <numerusform>%n neue E-Mail während der Stummschaltung</numerusform>
            <numerusform>%n neue E-Mails während der Stummschaltung</numerusform>
        </translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: Kerbo no longer watches that mailbox.</source>
        <translation>Die neuen E-Mails von %1 wurden nicht als gelesen markiert: Kerbo überwacht dieses Postfach nicht mehr.</translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: Kerbo is not connected to its server now. Try again once it is.</source>
        <translation>Die neuen E-Mails von %1 wurden nicht als gelesen markiert: Kerbo ist gerade nicht mit dem Server verbunden. Versuchen Sie es erneut, sobald die Verbindung besteht.</translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: the mailbox has changed on the server since the mail was announced, so Kerbo cannot tell those messages apart any more.</source>
        <translation>Die neuen E-Mails von %1 wurden nicht als gelesen markiert: Das Postfach hat sich auf dem Server geändert, seit die E-Mails gemeldet wurden, daher kann Kerbo diese Nachrichten nicht mehr sicher erkennen.</translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: the server refused (%2).</source>
        <translation>Die neuen E-Mails von %1 wurden nicht als gelesen markiert: Der Server hat abgelehnt (%2).</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2 new</source>
        <translation>%1: %2 neu</translation>
    </message>
    <message>
        <source>New Mail on 
SERVER: %1</source>
        <translation>Neue E-Mails auf
SERVER: %1</translation>
    </message>
    <message>
        <source>
MAILBOX: %1</source>
        <translation>
POSTFACH: %1</translation>
    </message>
</context>
<context>
    <name>CNotifications</name>
    <message>
        <source>Server: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message>
        <source>Mailbox: %1</source>
        <translation>Postfach: %1</translation>
    </message>
    <message>
        <source>Unread: %L1</source>
        <translation>Ungelesen: %L1</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation>
            <numerusform>%n neue Nachricht</numerusform>
            <numerusform>%n neue Nachrichten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CNotifierApp</name>
    <message>
        <source>The demo could not be started: %1.</source>
        <translation>Die Demo konnte nicht gestartet werden: %1.</translation>
    </message>
</context>
<context>
    <name>CNotifierDlg</name>
    <message>
        <source>Mute for 1 &amp;hour</source>
        <translation>Für 1 &amp;Stunde stummschalten</translation>
    </message>
    <message>
        <source>Mute until &amp;tomorrow</source>
        <translation>Bis morgen s&amp;tummschalten</translation>
    </message>
    <message>
        <source>&amp;Unmute</source>
        <translation>Stummschaltung a&amp;ufheben</translation>
    </message>
    <message>
        <source>Kerbo - No New Mail</source>
        <translation>Kerbo - Keine neuen E-Mails</translation>
    </message>
    <message>
        <source>Kerbo - NO NEW Mail</source>
        <translation>Kerbo - KEINE NEUEN E-Mails</translation>
    </message>
    <message>
        <source>Kerbo = No New Mail</source>
        <translation>Kerbo = Keine neuen E-Mails</translation>
    </message>
    <message>
        <source>Kerbo - NEW Mail</source>
        <translation>Kerbo - NEUE E-Mails</translation>
    </message>
    <message>
        <source> Kerbo - NEW Mail</source>
        <translation> Kerbo - NEUE E-Mails</translation>
    </message>
    <message>
        <source> - unreachable: %1</source>
        <translation> - nicht erreichbar: %1</translation>
    </message>
    <message>
        <source> (demo)</source>
        <translation> (Demo)</translation>
    </message>
    <message>
        <source>The desktop&apos;s keyring did not keep the key that protects Kerbo&apos;s passwords, so Kerbo keeps it in the file %1, which only you can read.</source>
        <translation>Der Schlüsselbund der Arbeitsfläche hat den Schlüssel, der Kerbos Passwörter schützt, nicht behalten. Daher bewahrt Kerbo ihn in der Datei %1 auf, die nur Sie lesen können.</translation>
    </message>
    <message>
        <source>Unable to sign in: %1</source>
        <translation>Anmeldung nicht möglich: %1</translation>
    </message>
    <message>
        <source>Unable to login: this server accepts no password on a connection without encryption.
Choose STARTTLS or TLS for this configuration in the options.</source>
        <translation>Anmeldung nicht möglich: Dieser Server nimmt auf einer unverschlüsselten Verbindung kein Passwort an.
Wählen Sie in den Einstellungen STARTTLS oder TLS für diese Konfiguration.</translation>
    </message>
    <message>
        <source>Unable to login.  Please check your user name and password.</source>
        <translation>Anmeldung nicht möglich. Bitte prüfen Sie Benutzername und Passwort.</translation>
    </message>
    <message>
        <source>Check &amp;New Mail</source>
        <translation>Auf &amp;neue E-Mails prüfen</translation>
    </message>
    <message>
        <source>&amp;Reset Current Counter</source>
        <translation>Aktuellen Zähler &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Run &amp;Mail Client</source>
        <translation>E-&amp;Mail-Programm starten</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Reset &amp;All Counters</source>
        <translation>A&amp;lle Zähler zurücksetzen</translation>
    </message>
    <message>
        <source>Message Status</source>
        <translation>Nachrichtenstatus</translation>
    </message>
    <message>
        <source>Unread Messages</source>
        <translation>Ungelesene Nachrichten</translation>
    </message>
    <message>
        <source>Total Messages</source>
        <translation>Nachrichten insgesamt</translation>
    </message>
    <message>
        <source>Deleted Messages</source>
        <translation>Gelöschte Nachrichten</translation>
    </message>
    <message>
        <source>Configuration:</source>
        <translation>Konfiguration:</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>O&amp;ptions</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>&amp;Check New Mail</source>
        <translation>Auf neue E-Mails &amp;prüfen</translation>
    </message>
    <message>
        <source>&amp;Reset Counter</source>
        <translation>Zähler &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Re&amp;set All Counters</source>
        <translation>&amp;Alle Zähler zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Exit	Alt-F4</source>
        <translation>&amp;Beenden	Alt+F4</translation>
    </message>
    <message>
        <source>&amp;Mail</source>
        <translation>&amp;E-Mail</translation>
    </message>
    <message>
        <source>Check For &amp;New Mail</source>
        <translation>Auf &amp;neue E-Mails prüfen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>Kerbo is showing its demo: a private mail server on this computer that receives a message every 30 seconds.

Add your own mailbox now? You can also do it later with Options in the View or tray menu.</source>
        <translation>Kerbo zeigt seine Demo: einen privaten Mailserver auf diesem Rechner, der alle 30 Sekunden eine Nachricht erhält.

Jetzt Ihr eigenes Postfach hinzufügen? Sie können das auch später mit „Einstellungen“ im Menü „Ansicht“ oder im Menü des Kerbo-Symbols tun.</translation>
    </message>
    <message>
        <source>Kerbo watches no mailbox yet.

Add your own mailbox now? You can also do it later with Options in the View or tray menu.</source>
        <translation>Kerbo überwacht noch kein Postfach.

Jetzt Ihr eigenes Postfach hinzufügen? Sie können das auch später mit „Einstellungen“ im Menü „Ansicht“ oder im Menü des Kerbo-Symbols tun.</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read. Kerbo runs without configurations and leaves the file as it is.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht gelesen werden. Kerbo läuft ohne Konfigurationen und lässt die Datei unverändert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;, line %2: %3</source>
        <translation>„%1“, Zeile %2: %3</translation>
    </message>
    <message>
        <source>The settings file %1 has a damaged line in these configurations:
%2
Kerbo watches the others, and leaves these in the file as they are until you save them in Options.</source>
        <translation>Die Einstellungsdatei %1 hat in diesen Konfigurationen eine beschädigte Zeile:
%2
Kerbo überwacht die anderen und lässt diese unverändert in der Datei, bis Sie sie in den Einstellungen speichern.</translation>
    </message>
    <message>
        <source>Connection information changed.
Changes will not take effect until the program is restarted.
Exit now?</source>
        <translation>Die Verbindungsdaten wurden geändert.
Die Änderungen werden erst nach einem Neustart des Programms wirksam.
Jetzt beenden?</translation>
    </message>
    <message>
        <source>Kerbo - %1 - Connecting...</source>
        <translation>Kerbo - %1 - Verbindung wird hergestellt...</translation>
    </message>
    <message>
        <source>Kerbo - Connected</source>
        <translation>Kerbo - Verbunden</translation>
    </message>
    <message>
        <source> - %1- Logging In </source>
        <translation> - %1- Anmeldung </translation>
    </message>
    <message>
        <source> - Logged In </source>
        <translation> - Angemeldet </translation>
    </message>
    <message>
        <source>Unable to Connect to Host %1.
Please check server options.</source>
        <translation>Keine Verbindung zum Server %1 möglich.
Bitte prüfen Sie die Servereinstellungen.</translation>
    </message>
    <message>
        <source>The sign-in of &quot;%1&quot; no longer works (%2).
Sign in again in your browser to go on watching this mailbox.</source>
        <translation>Die Anmeldung von „%1“ funktioniert nicht mehr (%2).
Melden Sie sich im Browser erneut an, damit dieses Postfach weiter überwacht wird.</translation>
    </message>
    <message>
        <source>&amp;Sign In...</source>
        <translation>&amp;Anmelden...</translation>
    </message>
    <message>
        <source>The sign-in of &quot;%1&quot; did not succeed: %2</source>
        <translation>Die Anmeldung von „%1“ ist nicht gelungen: %2</translation>
    </message>
    <message>
        <source>No system tray is available on this desktop, so Kerbo stays in the taskbar when minimised. Its tray icon appears as soon as a tray starts.</source>
        <translation>Auf dieser Arbeitsfläche gibt es keinen Infobereich, daher bleibt Kerbo beim Minimieren in der Taskleiste. Sein Symbol erscheint, sobald ein Infobereich startet.</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>button</comment>
        <translation>H&amp;ilfe</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>menu</comment>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>New mail in %1</source>
        <translation>Neue E-Mails in %1</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is not on the server %2.
Kerbo watches the other folders of this configuration, and this one again once it is back.</source>
        <translation>Der Ordner „%1“ ist nicht auf dem Server %2.
Kerbo überwacht die anderen Ordner dieser Konfiguration und diesen wieder, sobald er zurück ist.</translation>
    </message>
</context>
<context>
    <name>CPropertyPage</name>
    <message>
        <source>%1 must be a whole number.</source>
        <translation>%1 muss eine ganze Zahl sein.</translation>
    </message>
</context>
<context>
    <name>ImapConnection</name>
    <message>
        <source>Connecting to %1 port %2 timed out</source>
        <translation>Zeitüberschreitung beim Verbinden mit %1 auf Port %2</translation>
    </message>
    <message>
        <source>The encrypted connection was not set up in time</source>
        <translation>Die verschlüsselte Verbindung wurde nicht rechtzeitig aufgebaut</translation>
    </message>
    <message>
        <source>The server sent a response longer than %L1 MiB</source>
        <translation>Der Server hat eine Antwort gesendet, die länger als %L1 MiB ist</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted: %1</source>
        <translation>Dem Zertifikat des Servers wird nicht vertraut: %1</translation>
    </message>
    <message>
        <source>The encrypted connection failed: %1</source>
        <translation>Die verschlüsselte Verbindung ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Could not connect to %1 port %2: %3</source>
        <translation>Verbindung mit %1 auf Port %2 nicht möglich: %3</translation>
    </message>
    <message>
        <source>The server closed the connection</source>
        <translation>Der Server hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>The connection failed: %1</source>
        <translation>Die Verbindung ist fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>MailHeaders</name>
    <message>
        <source>(no subject)</source>
        <translation>(kein Betreff)</translation>
    </message>
</context>
<context>
    <name>MyPropertyPage3</name>
    <message>
        <source>E-Mail Client</source>
        <translation>E-Mail-Programm</translation>
    </message>
    <message>
        <source>E-Mail Client Filename:</source>
        <translation>Programmdatei des E-Mail-Programms:</translation>
    </message>
    <message>
        <source>E-Mail Client Working Directory:</source>
        <translation>Arbeitsordner des E-Mail-Programms:</translation>
    </message>
    <message>
        <source>E-Mail Window Name:</source>
        <translation>Fenstertitel des E-Mail-Programms:</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>All options on this page apply to all configurations.</source>
        <translation>Alle Einstellungen auf dieser Seite gelten für alle Konfigurationen.</translation>
    </message>
    <message>
        <source>E-Mail Client Filename</source>
        <translation>Programmdatei des E-Mail-Programms</translation>
    </message>
    <message>
        <source>Program Files (*.exe *.bat *.com)</source>
        <translation>Programmdateien (*.exe *.bat *.com)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>OAuthClient</name>
    <message>
        <source>The provider refused: %1</source>
        <translation>Der Anbieter hat abgelehnt: %1</translation>
    </message>
    <message>
        <source>The provider could not be reached: %1</source>
        <translation>Der Anbieter ist nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>The provider&apos;s answer holds no access token (HTTP %1)</source>
        <translation>Die Antwort des Anbieters enthält kein Zugriffstoken (HTTP %1)</translation>
    </message>
    <message>
        <source>The token endpoint %1 sent an answer larger than %L2 KiB; it was not read.</source>
        <translation>Der Token-Endpunkt %1 hat eine Antwort gesendet, die größer als %L2 KiB ist; sie wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>The token endpoint %1 did not answer within %L2 seconds.</source>
        <translation>Der Token-Endpunkt %1 hat nicht innerhalb von %L2 Sekunden geantwortet.</translation>
    </message>
    <message>
        <source>No client id is set for the OAuth 2.0 sign-in.</source>
        <translation>Für die Anmeldung mit OAuth 2.0 ist keine Client-ID eingetragen.</translation>
    </message>
    <message>
        <source>The OAuth 2.0 endpoints must be https addresses.</source>
        <translation>Die Endpunkte für OAuth 2.0 müssen https-Adressen sein.</translation>
    </message>
    <message>
        <source>Kerbo could not listen for the browser&apos;s answer.</source>
        <translation>Kerbo konnte nicht auf die Antwort des Browsers warten.</translation>
    </message>
    <message>
        <source>Not signed in yet.</source>
        <translation>Noch nicht angemeldet.</translation>
    </message>
</context>
<context>
    <name>ProtocolLog</name>
    <message>
        <source>it is a symbolic link</source>
        <translation>sie ist eine symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>sie gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>it cannot be made private</source>
        <translation>sie kann nicht privat gemacht werden</translation>
    </message>
    <message>
        <source>it could not be renamed</source>
        <translation>sie konnte nicht umbenannt werden</translation>
    </message>
    <message>
        <source>Kerbo cannot write the protocol log %1: %2.</source>
        <translation>Kerbo kann die Protokolldatei %1 nicht schreiben: %2.</translation>
    </message>
</context>
<context>
    <name>SocketErrors</name>
    <message>
        <source>nSockAddrLen is incorrect</source>
        <translation>nSockAddrLen ist falsch</translation>
    </message>
    <message>
        <source>Socket not bound</source>
        <translation>Socket nicht gebunden</translation>
    </message>
    <message>
        <source>No more file descriptors available</source>
        <translation>Keine Dateideskriptoren mehr verfügbar</translation>
    </message>
    <message>
        <source>Would block</source>
        <translation>Würde blockieren</translation>
    </message>
    <message>
        <source>Blocking Operation in progress</source>
        <translation>Blockierender Vorgang läuft</translation>
    </message>
    <message>
        <source>Not a socket</source>
        <translation>Kein Socket</translation>
    </message>
    <message>
        <source>Destination address required</source>
        <translation>Zieladresse erforderlich</translation>
    </message>
    <message>
        <source>Port type wrong</source>
        <translation>Falscher Porttyp</translation>
    </message>
    <message>
        <source>Port not supported</source>
        <translation>Port nicht unterstützt</translation>
    </message>
    <message>
        <source>Socket type not supported</source>
        <translation>Sockettyp nicht unterstützt</translation>
    </message>
    <message>
        <source>Address Family Not Sopported</source>
        <translation>Adressfamilie nicht unterstützt</translation>
    </message>
    <message>
        <source>Address in use</source>
        <translation>Adresse wird bereits verwendet</translation>
    </message>
    <message>
        <source>No addresses available</source>
        <translation>Keine Adressen verfügbar</translation>
    </message>
    <message>
        <source>Network Failure</source>
        <translation>Netzwerkfehler</translation>
    </message>
    <message>
        <source>Network unreachable</source>
        <translation>Netzwerk nicht erreichbar</translation>
    </message>
    <message>
        <source>No buffer space available</source>
        <translation>Kein Pufferspeicher verfügbar</translation>
    </message>
    <message>
        <source>Socket already connected</source>
        <translation>Socket bereits verbunden</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>AfxSocketInit function not called</source>
        <translation>Funktion AfxSocketInit nicht aufgerufen</translation>
    </message>
    <message>
        <source>Unknown Error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>&amp;About Kerbo...</source>
        <translation>Ü&amp;ber Kerbo...</translation>
    </message>
    <message>
        <source>Windows sockets initialization failed.</source>
        <translation>Die Initialisierung von Windows Sockets ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>%lu KB</source>
        <translation>%lu KB</translation>
    </message>
    <message>
        <source>The Kerbo developers</source>
        <translation>Die Kerbo-Entwickler</translation>
    </message>
    <message>
        <source>About Kerbo</source>
        <translation>Über Kerbo</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Reset Counters for ALL Configurations</source>
        <translation>Zähler für ALLE Konfigurationen zurücksetzen</translation>
    </message>
</context>
<context>
    <name>TokenCommand</name>
    <message>
        <source>The token command is empty or has a quote left open.</source>
        <translation>Der Token-Befehl ist leer oder hat ein nicht geschlossenes Anführungszeichen.</translation>
    </message>
    <message>
        <source>The token command &quot;%1&quot; could not be started: %2</source>
        <translation>Der Token-Befehl „%1“ konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>no such program</source>
        <translation>kein solches Programm</translation>
    </message>
    <message>
        <source>The token command did not finish within %L1 seconds.</source>
        <translation>Der Token-Befehl wurde nicht innerhalb von %L1 Sekunden fertig.</translation>
    </message>
    <message>
        <source>The token command printed more than %L1 KiB and was stopped.</source>
        <translation>Der Token-Befehl hat mehr als %L1 KiB ausgegeben und wurde beendet.</translation>
    </message>
    <message>
        <source>The token command crashed</source>
        <translation>Der Token-Befehl ist abgestürzt</translation>
    </message>
    <message>
        <source>The token command failed with exit status %1</source>
        <translation>Der Token-Befehl ist mit dem Exit-Status %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>The token command printed no access token</source>
        <translation>Der Token-Befehl hat kein Zugriffstoken ausgegeben</translation>
    </message>
</context>
<context>
    <name>UserManual</name>
    <message>
        <source>The user manual could not be opened. It is installed with Kerbo as index.html in its documentation folder.</source>
        <translation>Das Handbuch konnte nicht geöffnet werden. Es wird mit Kerbo als index.html in dessen Dokumentationsordner installiert.</translation>
    </message>
    <message>
        <source>The user manual could not be opened: no program to show web pages is set up. Open this file in a web browser:
%1</source>
        <translation>Das Handbuch konnte nicht geöffnet werden: Es ist kein Programm zum Anzeigen von Webseiten eingerichtet. Öffnen Sie diese Datei in einem Webbrowser:
%1</translation>
    </message>
    <message>
        <source>The user manual could not be opened. Open this file in a web browser:
%1</source>
        <translation>Das Handbuch konnte nicht geöffnet werden. Öffnen Sie diese Datei in einem Webbrowser:
%1</translation>
    </message>
</context>
</TS>
