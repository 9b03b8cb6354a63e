<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Autostart</name>
    <message>
        <source>Kerbo could not write %1: %2</source>
        <translation>Kerbo n’a pas pu écrire %1 : %2</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>son dossier ne peut pas être créé</translation>
    </message>
    <message>
        <source>Kerbo could not remove %1: %2</source>
        <translation>Kerbo n’a pas pu supprimer %1 : %2</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Kerbo</source>
        <translation>À propos de Kerbo</translation>
    </message>
    <message>
        <source>Kerbo Version %1</source>
        <translation>Kerbo version %1</translation>
    </message>
    <message>
        <source>Written by:</source>
        <translation>Écrit par :</translation>
    </message>
    <message>
        <source>Copyright © 2026 Orvane. All rights reserved.
Kerbo comes with no warranty of any kind.</source>
        <translation>Copyright © 2026 Orvane. Tous droits réservés.
Kerbo est fourni sans aucune garantie.</translation>
    </message>
    <message>
        <source>System Stats</source>
        <translation>Informations système</translation>
    </message>
    <message>
        <source>Physical Memory:</source>
        <translation>Mémoire physique :</translation>
    </message>
</context>
<context>
    <name>CCertificateDlg</name>
    <message>
        <source>(none)</source>
        <translation>(aucun)</translation>
    </message>
    <message>
        <source>no host name</source>
        <translation>aucun nom d’hôte</translation>
    </message>
    <message>
        <source>It was issued by an authority this computer does not know.</source>
        <translation>Il a été émis par une autorité que cet ordinateur ne connaît pas.</translation>
    </message>
    <message>
        <source>It is self-signed: no authority this computer knows vouches for it.</source>
        <translation>Il est auto-signé : aucune autorité connue de cet ordinateur ne le garantit.</translation>
    </message>
    <message>
        <source>It was issued for another host name: %1.</source>
        <translation>Il a été émis pour un autre nom d’hôte : %1.</translation>
    </message>
    <message>
        <source>It expired on %1.</source>
        <translation>Il a expiré le %1.</translation>
    </message>
    <message>
        <source>It is not valid before %1.</source>
        <translation>Il n’est pas valide avant le %1.</translation>
    </message>
    <message>
        <source>Its issuer has revoked it.</source>
        <translation>Son émetteur l’a révoqué.</translation>
    </message>
    <message>
        <source>It failed a check named in the details below.</source>
        <translation>Il a échoué à une vérification indiquée dans les détails ci-dessous.</translation>
    </message>
    <message>
        <source>Kerbo - Certificate</source>
        <translation>Kerbo - Certificat</translation>
    </message>
    <message>
        <source>The certificate of the server for configuration &quot;%1&quot; could not be verified.</source>
        <translation>Le certificat du serveur de la configuration « %1 » n’a pas pu être vérifié.</translation>
    </message>
    <message>
        <source>Details: %1</source>
        <translation>Détails : %1</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Sujet :</translation>
    </message>
    <message>
        <source>Issuer:</source>
        <translation>Émetteur :</translation>
    </message>
    <message>
        <source>Valid from:</source>
        <translation>Valide à partir du :</translation>
    </message>
    <message>
        <source>Valid until:</source>
        <translation>Valide jusqu’au :</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint:</source>
        <translation>Empreinte SHA-256 :</translation>
    </message>
    <message>
        <source>&amp;Trust</source>
        <translation>&amp;Faire confiance</translation>
    </message>
    <message>
        <source>Trust this certificate only if the fingerprint is the one your mail provider gives. Kerbo then accepts it for this configuration until you forget it on the Server Information page of the options.</source>
        <translation>Ne faites confiance à ce certificat que si l’empreinte est celle que donne votre fournisseur de messagerie. Kerbo l’accepte alors pour cette configuration jusqu’à ce que vous l’oubliiez dans la page « Informations sur le serveur » des options.</translation>
    </message>
</context>
<context>
    <name>CDemo</name>
    <message>
        <source>the demo IMAP server (Dovecot) did not start</source>
        <translation>le serveur IMAP de la démo (Dovecot) n’a pas démarré</translation>
    </message>
    <message>
        <source>its mail server needs packages that are not installed: %1</source>
        <translation>son serveur de messagerie nécessite des paquets qui ne sont pas installés : %1</translation>
    </message>
    <message>
        <source>it needs the Dovecot mail server, which runs on Linux only</source>
        <translation>elle nécessite le serveur de messagerie Dovecot, qui ne fonctionne que sous Linux</translation>
    </message>
    <message>
        <source>no temporary directory could be made</source>
        <translation>aucun dossier temporaire n’a pu être créé</translation>
    </message>
    <message>
        <source>the demo files could not be written in %1</source>
        <translation>les fichiers de la démo n’ont pas pu être écrits dans %1</translation>
    </message>
    <message>
        <source>the demo settings could not be written</source>
        <translation>les paramètres de la démo n’ont pas pu être écrits</translation>
    </message>
</context>
<context>
    <name>CDesktop</name>
    <message>
        <source>Kerbo cannot play the sound file %1: this system plays WAV files and the types its media framework decodes, which this one&apos;s is not.</source>
        <translation>Kerbo ne peut pas lire le fichier son %1 : ce système lit les fichiers WAV et les types que sa bibliothèque multimédia décode, et celui-ci n’en fait pas partie.</translation>
    </message>
    <message>
        <source>Kerbo could not play the MIDI file %1: %2</source>
        <translation>Kerbo n’a pas pu lire le fichier MIDI %1 : %2</translation>
    </message>
    <message>
        <source>Kerbo could not play the sound file %1.</source>
        <translation>Kerbo n’a pas pu lire le fichier son %1.</translation>
    </message>
    <message>
        <source>Kerbo cannot play the sound file %1: Windows plays WAV (.wav) and MIDI (.mid) files only.</source>
        <translation>Kerbo ne peut pas lire le fichier son %1 : Windows ne lit que les fichiers WAV (.wav) et MIDI (.mid).</translation>
    </message>
</context>
<context>
    <name>CDesktopNotifications</name>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Mark as read</source>
        <translation>Marquer comme lu</translation>
    </message>
    <message>
        <source>Mute for 1 hour</source>
        <translation>Sourdine pendant 1 heure</translation>
    </message>
    <message>
        <source>Run Mail Client</source>
        <translation>Lancer le client de messagerie</translation>
    </message>
</context>
<context>
    <name>CFolderListing</name>
    <message>
        <source>The connection failed</source>
        <translation>La connexion a échoué</translation>
    </message>
    <message>
        <source>The server refused to list the folders</source>
        <translation>Le serveur a refusé de lister les dossiers</translation>
    </message>
    <message>
        <source>The server did not answer in time</source>
        <translation>Le serveur n’a pas répondu à temps</translation>
    </message>
</context>
<context>
    <name>CFolderPickerDlg</name>
    <message>
        <source>More Folders</source>
        <translation>Autres dossiers</translation>
    </message>
    <message>
        <source>Kerbo watches the Mail Box %1 and the folders ticked here, on the same connection.</source>
        <translation>Kerbo surveille la boîte aux lettres %1 et les dossiers cochés ici, sur la même connexion.</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Unread</source>
        <translation>Non lus</translation>
    </message>
    <message>
        <source>Folder to add</source>
        <translation>Dossier à ajouter</translation>
    </message>
    <message>
        <source>a folder&apos;s name, as the server writes it</source>
        <translation>le nom d’un dossier, tel que le serveur l’écrit</translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation>A&amp;jouter</translation>
    </message>
    <message>
        <source>Show Junk, Trash, Sent, Drafts</source>
        <translation>Afficher indésirables, corbeille, envoyés, brouillons</translation>
    </message>
    <message>
        <source>&amp;List Folders</source>
        <translation>&amp;Lister les dossiers</translation>
    </message>
    <message>
        <source>Listing the folders on %1...</source>
        <translation>Liste des dossiers de %1...</translation>
    </message>
    <message>
        <source>The folders could not be listed: %1</source>
        <translation>Impossible de lister les dossiers : %1</translation>
    </message>
    <message>
        <source>Folders on the server: %1.</source>
        <translation>Dossiers sur le serveur : %1.</translation>
    </message>
</context>
<context>
    <name>CImapErrorDlg</name>
    <message>
        <source>IMAP4 Error</source>
        <translation>Erreur IMAP4</translation>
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
        <translation>Un jeton d’accès n’est envoyé que sur une connexion chiffrée</translation>
    </message>
    <message>
        <source>The server offers no sign-in with an access token</source>
        <translation>Le serveur ne propose pas d’authentification par jeton d’accès</translation>
    </message>
    <message>
        <source>The user name or access token holds a character that cannot be sent</source>
        <translation>Le nom d’utilisateur ou le jeton d’accès contient un caractère qui ne peut pas être envoyé</translation>
    </message>
    <message>
        <source>The server refused the access token: %1</source>
        <translation>Le serveur a refusé le jeton d’accès : %1</translation>
    </message>
    <message>
        <source>The server did not answer in time</source>
        <translation>Le serveur n’a pas répondu à temps</translation>
    </message>
    <message>
        <source>The session is not logged in</source>
        <translation>La session n’est pas authentifiée</translation>
    </message>
    <message>
        <source>The connection security setting %1 is not known</source>
        <translation>Le réglage de sécurité de connexion %1 est inconnu</translation>
    </message>
    <message>
        <source>The connection failed</source>
        <translation>La connexion a échoué</translation>
    </message>
    <message>
        <source>The server sent no greeting</source>
        <translation>Le serveur n’a pas envoyé de message d’accueil</translation>
    </message>
    <message>
        <source>The server refused the connection: %1</source>
        <translation>Le serveur a refusé la connexion : %1</translation>
    </message>
    <message>
        <source>The server did not answer as an IMAP server</source>
        <translation>Le serveur n’a pas répondu comme un serveur IMAP</translation>
    </message>
    <message>
        <source>The server offers no encryption</source>
        <translation>Le serveur ne propose aucun chiffrement</translation>
    </message>
    <message>
        <source>The server refused to start encryption</source>
        <translation>Le serveur a refusé de démarrer le chiffrement</translation>
    </message>
    <message>
        <source>The server sent data before encryption began</source>
        <translation>Le serveur a envoyé des données avant le début du chiffrement</translation>
    </message>
    <message>
        <source>The server does not accept a password on this connection</source>
        <translation>Le serveur n’accepte pas de mot de passe sur cette connexion</translation>
    </message>
    <message>
        <source>The user name or password holds a character that cannot be sent</source>
        <translation>Le nom d’utilisateur ou le mot de passe contient un caractère qui ne peut pas être envoyé</translation>
    </message>
    <message>
        <source>The server refused the login: %1</source>
        <translation>Le serveur a refusé l’authentification : %1</translation>
    </message>
    <message>
        <source>The server sent a reply larger than %L1 MiB</source>
        <translation>Le serveur a envoyé une réponse de plus de %L1 Mio</translation>
    </message>
    <message>
        <source>The server ended the session: %1</source>
        <translation>Le serveur a mis fin à la session : %1</translation>
    </message>
    <message>
        <source>The connection was closed</source>
        <translation>La connexion a été fermée</translation>
    </message>
</context>
<context>
    <name>CLoopbackRedirect</name>
    <message>
        <source>No answer came from the browser in time.</source>
        <translation>Le navigateur n’a pas répondu à temps.</translation>
    </message>
    <message>
        <source>This is not the sign-in Kerbo is waiting for. Nothing was signed in.</source>
        <translation>Ce n’est pas la connexion que Kerbo attend. Aucune connexion n’a été faite.</translation>
    </message>
    <message>
        <source>The sign-in did not succeed. You can close this window.</source>
        <translation>La connexion n’a pas abouti. Vous pouvez fermer cette fenêtre.</translation>
    </message>
    <message>
        <source>The provider did not grant access: %1</source>
        <translation>Le fournisseur n’a pas accordé l’accès : %1</translation>
    </message>
    <message>
        <source>Kerbo is signed in. You can close this window.</source>
        <translation>Kerbo est connecté. Vous pouvez fermer cette fenêtre.</translation>
    </message>
</context>
<context>
    <name>CMailboxSlot</name>
    <message>
        <source>An access token is sent only over an encrypted connection: choose STARTTLS or SSL/TLS for this configuration.</source>
        <translation>Un jeton d’accès n’est envoyé que sur une connexion chiffrée : choisissez STARTTLS ou SSL/TLS pour cette configuration.</translation>
    </message>
</context>
<context>
    <name>CMailboxTable</name>
    <message>
        <source>it could not be stored.</source>
        <translation>elle n’a pas pu être enregistrée.</translation>
    </message>
</context>
<context>
    <name>CMuteState</name>
    <message>
        <source>muted by the desktop</source>
        <translation>en sourdine par le bureau</translation>
    </message>
    <message>
        <source>muted until %1</source>
        <translation>en sourdine jusqu’à %1</translation>
    </message>
</context>
<context>
    <name>CMyConfigPropertyPage</name>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Configuration:</source>
        <translation>Configuration :</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Default Configuration at Start:</source>
        <translation>Configuration au démarrage :</translation>
    </message>
    <message>
        <source>A configuration name cannot contain &quot;\&quot; or &quot;/&quot;.</source>
        <translation>Un nom de configuration ne peut pas contenir « \ » ni « / ».</translation>
    </message>
    <message>
        <source>A configuration name can have at most %L1 characters; this one has %L2.</source>
        <translation>Un nom de configuration peut compter au plus %L1 caractères ; celui-ci en a %L2.</translation>
    </message>
    <message>
        <source>Nothing was stored.</source>
        <translation>Rien n’a été enregistré.</translation>
    </message>
    <message>
        <source>The configuration was not saved.</source>
        <translation>La configuration n’a pas été enregistrée.</translation>
    </message>
    <message>
        <source>No configuration was deleted.</source>
        <translation>Aucune configuration n’a été supprimée.</translation>
    </message>
    <message>
        <source>Line %1 of the settings file is damaged: %2
Kerbo does not watch this configuration; saving it replaces its lines.</source>
        <translation>La ligne %1 du fichier de paramètres est endommagée : %2
Kerbo ne surveille pas cette configuration ; l’enregistrer remplace ses lignes.</translation>
    </message>
</context>
<context>
    <name>CMyPropertyPage1</name>
    <message>
        <source>Server Information</source>
        <translation>Informations sur le serveur</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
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
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Automatic: SSL/TLS on port 993, STARTTLS on every other port.
None sends your password across the network unencrypted.</source>
        <translation>Automatique : SSL/TLS sur le port 993, STARTTLS sur tous les autres ports.
Avec « Aucun », votre mot de passe traverse le réseau sans chiffrement.</translation>
    </message>
    <message>
        <source>&amp;Forget</source>
        <translation>O&amp;ublier</translation>
    </message>
    <message>
        <source>Use IDLE</source>
        <translation>Utiliser IDLE</translation>
    </message>
    <message>
        <source>Let the server announce new mail at once where it can, between polls.</source>
        <translation>Le serveur signale les nouveaux messages aussitôt entre deux vérifications, s’il le peut.</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d’utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>IMAP Server:</source>
        <translation>Serveur IMAP :</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port :</translation>
    </message>
    <message>
        <source>Mail Box:</source>
        <translation>Boîte aux lettres :</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Chiffrement :</translation>
    </message>
    <message>
        <source>Trusted certificate:</source>
        <translation>Certificat de confiance :</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Le port</translation>
    </message>
    <message>
        <source>Without encryption your password crosses the network unencrypted, where others can read it.
Connect without encryption?</source>
        <translation>Sans chiffrement, votre mot de passe traverse le réseau en clair et d’autres peuvent le lire.
Se connecter sans chiffrement ?</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>OAuth 2.0</source>
        <translation>OAuth 2.0</translation>
    </message>
    <message>
        <source>Token command</source>
        <translation>Commande de jeton</translation>
    </message>
    <message>
        <source>Sign in with:</source>
        <translation>Se connecter avec :</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>only where the provider asks one</source>
        <translation>seulement si le fournisseur en demande un</translation>
    </message>
    <message>
        <source>Sign &amp;in...</source>
        <translation>Se &amp;connecter...</translation>
    </message>
    <message>
        <source>Provider:</source>
        <translation>Fournisseur :</translation>
    </message>
    <message>
        <source>Authorization URL:</source>
        <translation>URL d’autorisation :</translation>
    </message>
    <message>
        <source>Token URL:</source>
        <translation>URL du jeton :</translation>
    </message>
    <message>
        <source>Scopes:</source>
        <translation>Portées :</translation>
    </message>
    <message>
        <source>Client ID:</source>
        <translation>ID client :</translation>
    </message>
    <message>
        <source>Client secret:</source>
        <translation>Secret client :</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Commande :</translation>
    </message>
    <message>
        <source>Signed in.</source>
        <translation>Connecté.</translation>
    </message>
    <message>
        <source>Not signed in.</source>
        <translation>Non connecté.</translation>
    </message>
    <message>
        <source>Waiting for the browser...</source>
        <translation>En attente du navigateur...</translation>
    </message>
    <message>
        <source>The provider gave no refresh token.</source>
        <translation>Le fournisseur n’a fourni aucun jeton d’actualisation.</translation>
    </message>
    <message>
        <source>A program and its arguments, run without a shell; its first line of output is the access token.
Quote arguments with spaces in &apos;...&apos; or &quot;...&quot;.</source>
        <translation>Un programme et ses arguments, lancé sans shell ; sa première ligne de sortie est le jeton d’accès.
Mettez les arguments contenant des espaces entre &apos;...&apos; ou &quot;...&quot;.</translation>
    </message>
    <message>
        <source>More folders:</source>
        <translation>Autres dossiers :</translation>
    </message>
    <message>
        <source>F&amp;olders...</source>
        <translation>&amp;Dossiers...</translation>
    </message>
    <message>
        <source>Choose more folders of this account to watch, on the same connection.</source>
        <translation>Choisir d’autres dossiers de ce compte à surveiller, sur la même connexion.</translation>
    </message>
</context>
<context>
    <name>CMyPropertyPage2</name>
    <message>
        <source>Show the unread count on the tray icon</source>
        <translation>Afficher le nombre de messages non lus sur l’icône de la zone de notification</translation>
    </message>
    <message>
        <source>Quiet hours from</source>
        <translation>Heures calmes de</translation>
    </message>
    <message>
        <source>to</source>
        <comment>quiet hours</comment>
        <translation>à</translation>
    </message>
    <message>
        <source>Quiet hours begin</source>
        <translation>Début des heures calmes</translation>
    </message>
    <message>
        <source>Mon</source>
        <comment>Monday</comment>
        <translation>lun.</translation>
    </message>
    <message>
        <source>Tue</source>
        <comment>Tuesday</comment>
        <translation>mar.</translation>
    </message>
    <message>
        <source>Wed</source>
        <comment>Wednesday</comment>
        <translation>mer.</translation>
    </message>
    <message>
        <source>Thu</source>
        <comment>Thursday</comment>
        <translation>jeu.</translation>
    </message>
    <message>
        <source>Fri</source>
        <comment>Friday</comment>
        <translation>ven.</translation>
    </message>
    <message>
        <source>Sat</source>
        <comment>Saturday</comment>
        <translation>sam.</translation>
    </message>
    <message>
        <source>Sun</source>
        <comment>Sunday</comment>
        <translation>dim.</translation>
    </message>
    <message>
        <source>Icon Files (*.ico)</source>
        <translation>Fichiers d’icône (*.ico)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Notification Options</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Check for new mail every</source>
        <translation>Vérifier les nouveaux messages toutes les</translation>
    </message>
    <message>
        <source>Minute(s). (Same for all Configurations)</source>
        <translation>minute(s). (Identique pour toutes les configurations)</translation>
    </message>
    <message>
        <source>Beep</source>
        <translation>Bip</translation>
    </message>
    <message>
        <source>Flash Window</source>
        <translation>Faire clignoter la fenêtre</translation>
    </message>
    <message>
        <source>Play sound:</source>
        <translation>Jouer un son :</translation>
    </message>
    <message>
        <source>Run Mail Client</source>
        <translation>Lancer le client de messagerie</translation>
    </message>
    <message>
        <source>Bring Mail Client to Foreground if Running</source>
        <translation>Mettre le client de messagerie au premier plan s’il est lancé</translation>
    </message>
    <message>
        <source>Display Message Box</source>
        <translation>Afficher une fenêtre de message</translation>
    </message>
    <message>
        <source>Desktop notification</source>
        <translation>Notification du bureau</translation>
    </message>
    <message>
        <source>Show sender and subject</source>
        <translation>Afficher l’expéditeur et l’objet</translation>
    </message>
    <message>
        <source>New Mail Icon:</source>
        <translation>Icône de nouveau message :</translation>
    </message>
    <message>
        <source>No Mail Icon:</source>
        <translation>Icône sans nouveau message :</translation>
    </message>
    <message>
        <source>Start Kerbo when I log in</source>
        <translation>Lancer Kerbo à l’ouverture de session</translation>
    </message>
    <message>
        <source>The check interval</source>
        <translation>L’intervalle de vérification</translation>
    </message>
    <message>
        <source>New Mail Notification Sound</source>
        <translation>Son de notification des nouveaux messages</translation>
    </message>
    <message>
        <source>Sound Files (*.wav *.mid)</source>
        <translation>Fichiers audio (*.wav *.mid)</translation>
    </message>
    <message>
        <source>New Mail Icon File</source>
        <translation>Fichier d’icône de nouveau message</translation>
    </message>
    <message>
        <source>No Mail Icon File</source>
        <translation>Fichier d’icône sans nouveau message</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <comment>sound file</comment>
        <translation>&amp;Parcourir...</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <comment>new mail icon</comment>
        <translation>Pa&amp;rcourir...</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <comment>no mail icon</comment>
        <translation>Par&amp;courir...</translation>
    </message>
    <message>
        <source>Sound file</source>
        <translation>Fichier audio</translation>
    </message>
    <message>
        <source>Write a protocol log</source>
        <translation>Écrire un journal du protocole</translation>
    </message>
    <message>
        <source>What Kerbo and the mail servers say to each other goes to %1 for a bug report, with passwords and tokens masked</source>
        <translation>Ce que Kerbo et les serveurs de courrier s’envoient est écrit dans %1 pour un rapport de bogue, mots de passe et jetons masqués</translation>
    </message>
</context>
<context>
    <name>CMyPropertySheet</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Kerbo could not store the settings in %1.
Your changes are not saved.</source>
        <translation>Kerbo n’a pas pu enregistrer les paramètres dans %1.
Vos modifications ne sont pas enregistrées.</translation>
    </message>
</context>
<context>
    <name>CNewMailDlg</name>
    <message>
        <source>Mark as read</source>
        <translation>Marquer comme lu</translation>
    </message>
    <message>
        <source>Kerbo - New Mail</source>
        <translation>Kerbo - Nouveau courrier</translation>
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
        <translation>1 nouveau message pendant la sourdine</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages while muted</source>
        <translation>
            <numerusform>%n nouveau message pendant la sourdine</numerusform>
            <numerusform>%n nouveaux messages pendant la sourdine</numerusform>
        </translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: Kerbo no longer watches that mailbox.</source>
        <translation>Les nouveaux messages de %1 n’ont pas été marqués comme lus : Kerbo ne surveille plus cette boîte aux lettres.</translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: Kerbo is not connected to its server now. Try again once it is.</source>
        <translation>Les nouveaux messages de %1 n’ont pas été marqués comme lus : Kerbo n’est pas connecté à son serveur pour l’instant. Réessayez une fois la connexion rétablie.</translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: the mailbox has changed on the server since the mail was announced, so Kerbo cannot tell those messages apart any more.</source>
        <translation>Les nouveaux messages de %1 n’ont pas été marqués comme lus : la boîte aux lettres a changé sur le serveur depuis leur annonce, et Kerbo ne peut plus reconnaître ces messages avec certitude.</translation>
    </message>
    <message>
        <source>The new mail of %1 was not marked as read: the server refused (%2).</source>
        <translation>Les nouveaux messages de %1 n’ont pas été marqués comme lus : le serveur a refusé (%2).</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>et %n autre</numerusform>
            <numerusform>et %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2 new</source>
        <translation>%1 : %2 nouveaux</translation>
    </message>
    <message>
        <source>New Mail on 
SERVER: %1</source>
        <translation>Nouveau courrier sur
SERVEUR : %1</translation>
    </message>
    <message>
        <source>
MAILBOX: %1</source>
        <translation>
BOÎTE AUX LETTRES : %1</translation>
    </message>
</context>
<context>
    <name>CNotifications</name>
    <message>
        <source>Server: %1</source>
        <translation>Serveur : %1</translation>
    </message>
    <message>
        <source>Mailbox: %1</source>
        <translation>Boîte aux lettres : %1</translation>
    </message>
    <message>
        <source>Unread: %L1</source>
        <translation>Non lus : %L1</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation>
            <numerusform>%n nouveau message</numerusform>
            <numerusform>%n nouveaux messages</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CNotifierApp</name>
    <message>
        <source>The demo could not be started: %1.</source>
        <translation>La démo n’a pas pu être démarrée : %1.</translation>
    </message>
</context>
<context>
    <name>CNotifierDlg</name>
    <message>
        <source>Mute for 1 &amp;hour</source>
        <translation>Sourdine pendant 1 &amp;heure</translation>
    </message>
    <message>
        <source>Mute until &amp;tomorrow</source>
        <translation>Sourdine jusqu’à &amp;demain</translation>
    </message>
    <message>
        <source>&amp;Unmute</source>
        <translation>Rétablir les &amp;notifications</translation>
    </message>
    <message>
        <source>Kerbo - No New Mail</source>
        <translation>Kerbo - Aucun nouveau courrier</translation>
    </message>
    <message>
        <source>Kerbo - NO NEW Mail</source>
        <translation>Kerbo - AUCUN NOUVEAU courrier</translation>
    </message>
    <message>
        <source>Kerbo = No New Mail</source>
        <translation>Kerbo = Aucun nouveau courrier</translation>
    </message>
    <message>
        <source>Kerbo - NEW Mail</source>
        <translation>Kerbo - NOUVEAU courrier</translation>
    </message>
    <message>
        <source> Kerbo - NEW Mail</source>
        <translation> Kerbo - NOUVEAU courrier</translation>
    </message>
    <message>
        <source> - unreachable: %1</source>
        <translation> - injoignable : %1</translation>
    </message>
    <message>
        <source> (demo)</source>
        <translation> (démo)</translation>
    </message>
    <message>
        <source>The desktop&apos;s keyring did not keep the key that protects Kerbo&apos;s passwords, so Kerbo keeps it in the file %1, which only you can read.</source>
        <translation>Le trousseau de clés du bureau n’a pas conservé la clé qui protège les mots de passe de Kerbo : Kerbo la conserve donc dans le fichier %1, que vous seul pouvez lire.</translation>
    </message>
    <message>
        <source>Unable to sign in: %1</source>
        <translation>Impossible de se connecter : %1</translation>
    </message>
    <message>
        <source>Unable to login: this server accepts no password on a connection without encryption.
Choose STARTTLS or TLS for this configuration in the options.</source>
        <translation>Impossible de s’identifier : ce serveur n’accepte pas de mot de passe sur une connexion non chiffrée.
Choisissez STARTTLS ou TLS pour cette configuration dans les options.</translation>
    </message>
    <message>
        <source>Unable to login.  Please check your user name and password.</source>
        <translation>Impossible de s’identifier. Veuillez vérifier votre nom d’utilisateur et votre mot de passe.</translation>
    </message>
    <message>
        <source>Check &amp;New Mail</source>
        <translation>Vérifier les &amp;nouveaux messages</translation>
    </message>
    <message>
        <source>&amp;Reset Current Counter</source>
        <translation>&amp;Réinitialiser le compteur actuel</translation>
    </message>
    <message>
        <source>Run &amp;Mail Client</source>
        <translation>Lancer le client de &amp;messagerie</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Reset &amp;All Counters</source>
        <translation>Réinitialiser &amp;tous les compteurs</translation>
    </message>
    <message>
        <source>Message Status</source>
        <translation>État des messages</translation>
    </message>
    <message>
        <source>Unread Messages</source>
        <translation>Messages non lus</translation>
    </message>
    <message>
        <source>Total Messages</source>
        <translation>Total des messages</translation>
    </message>
    <message>
        <source>Deleted Messages</source>
        <translation>Messages supprimés</translation>
    </message>
    <message>
        <source>Configuration:</source>
        <translation>Configuration :</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>O&amp;ptions</source>
        <translation>O&amp;ptions</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À propo&amp;s</translation>
    </message>
    <message>
        <source>&amp;Check New Mail</source>
        <translation>&amp;Vérifier les nouveaux messages</translation>
    </message>
    <message>
        <source>&amp;Reset Counter</source>
        <translation>&amp;Réinitialiser le compteur</translation>
    </message>
    <message>
        <source>Re&amp;set All Counters</source>
        <translation>Réinitialiser &amp;tous les compteurs</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Exit	Alt-F4</source>
        <translation>&amp;Quitter	Alt+F4</translation>
    </message>
    <message>
        <source>&amp;Mail</source>
        <translation>&amp;Courrier</translation>
    </message>
    <message>
        <source>Check For &amp;New Mail</source>
        <translation>Vérifier les &amp;nouveaux messages</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>Affic&amp;hage</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>Kerbo is showing its demo: a private mail server on this computer that receives a message every 30 seconds.

Add your own mailbox now? You can also do it later with Options in the View or tray menu.</source>
        <translation>Kerbo montre sa démo : un serveur de messagerie privé sur cet ordinateur, qui reçoit un message toutes les 30 secondes.

Ajouter votre propre boîte aux lettres maintenant ? Vous pouvez aussi le faire plus tard avec « Options » dans le menu « Affichage » ou dans le menu de l’icône de Kerbo.</translation>
    </message>
    <message>
        <source>Kerbo watches no mailbox yet.

Add your own mailbox now? You can also do it later with Options in the View or tray menu.</source>
        <translation>Kerbo ne surveille encore aucune boîte aux lettres.

Ajouter votre propre boîte aux lettres maintenant ? Vous pouvez aussi le faire plus tard avec « Options » dans le menu « Affichage » ou dans le menu de l’icône de Kerbo.</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read. Kerbo runs without configurations and leaves the file as it is.</source>
        <translation>Le fichier de paramètres %1 n’a pas pu être lu. Kerbo fonctionne sans configuration et laisse le fichier tel quel.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;, line %2: %3</source>
        <translation>« %1 », ligne %2 : %3</translation>
    </message>
    <message>
        <source>The settings file %1 has a damaged line in these configurations:
%2
Kerbo watches the others, and leaves these in the file as they are until you save them in Options.</source>
        <translation>Le fichier de paramètres %1 contient une ligne endommagée dans ces configurations :
%2
Kerbo surveille les autres et laisse celles-ci telles quelles dans le fichier jusqu’à ce que vous les enregistriez dans les options.</translation>
    </message>
    <message>
        <source>Connection information changed.
Changes will not take effect until the program is restarted.
Exit now?</source>
        <translation>Les informations de connexion ont changé.
Les modifications ne prendront effet qu’au redémarrage du programme.
Quitter maintenant ?</translation>
    </message>
    <message>
        <source>Kerbo - %1 - Connecting...</source>
        <translation>Kerbo - %1 - Connexion...</translation>
    </message>
    <message>
        <source>Kerbo - Connected</source>
        <translation>Kerbo - Connecté</translation>
    </message>
    <message>
        <source> - %1- Logging In </source>
        <translation> - %1- Identification </translation>
    </message>
    <message>
        <source> - Logged In </source>
        <translation> - Identifié </translation>
    </message>
    <message>
        <source>Unable to Connect to Host %1.
Please check server options.</source>
        <translation>Impossible de se connecter à l’hôte %1.
Veuillez vérifier les options du serveur.</translation>
    </message>
    <message>
        <source>The sign-in of &quot;%1&quot; no longer works (%2).
Sign in again in your browser to go on watching this mailbox.</source>
        <translation>La connexion de « %1 » ne fonctionne plus (%2).
Reconnectez-vous dans votre navigateur pour continuer à surveiller cette boîte aux lettres.</translation>
    </message>
    <message>
        <source>&amp;Sign In...</source>
        <translation>&amp;Se connecter...</translation>
    </message>
    <message>
        <source>The sign-in of &quot;%1&quot; did not succeed: %2</source>
        <translation>La connexion de « %1 » n’a pas abouti : %2</translation>
    </message>
    <message>
        <source>No system tray is available on this desktop, so Kerbo stays in the taskbar when minimised. Its tray icon appears as soon as a tray starts.</source>
        <translation>Aucune zone de notification n’est disponible sur ce bureau : Kerbo reste donc dans la barre des tâches quand il est réduit. Son icône apparaît dès qu’une zone de notification démarre.</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>button</comment>
        <translation>A&amp;ide</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>menu</comment>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>New mail in %1</source>
        <translation>Nouveau courrier dans %1</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is not on the server %2.
Kerbo watches the other folders of this configuration, and this one again once it is back.</source>
        <translation>Le dossier « %1 » n’est pas sur le serveur %2.
Kerbo surveille les autres dossiers de cette configuration, et celui-ci de nouveau dès qu’il est de retour.</translation>
    </message>
</context>
<context>
    <name>CPropertyPage</name>
    <message>
        <source>%1 must be a whole number.</source>
        <translation>%1 doit être un nombre entier.</translation>
    </message>
</context>
<context>
    <name>ImapConnection</name>
    <message>
        <source>Connecting to %1 port %2 timed out</source>
        <translation>Le délai de connexion à %1 sur le port %2 est dépassé</translation>
    </message>
    <message>
        <source>The encrypted connection was not set up in time</source>
        <translation>La connexion chiffrée n’a pas été établie à temps</translation>
    </message>
    <message>
        <source>The server sent a response longer than %L1 MiB</source>
        <translation>Le serveur a envoyé une réponse de plus de %L1 Mio</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted: %1</source>
        <translation>Le certificat du serveur n’est pas approuvé : %1</translation>
    </message>
    <message>
        <source>The encrypted connection failed: %1</source>
        <translation>La connexion chiffrée a échoué : %1</translation>
    </message>
    <message>
        <source>Could not connect to %1 port %2: %3</source>
        <translation>Impossible de se connecter à %1 sur le port %2 : %3</translation>
    </message>
    <message>
        <source>The server closed the connection</source>
        <translation>Le serveur a fermé la connexion</translation>
    </message>
    <message>
        <source>The connection failed: %1</source>
        <translation>La connexion a échoué : %1</translation>
    </message>
</context>
<context>
    <name>MailHeaders</name>
    <message>
        <source>(no subject)</source>
        <translation>(sans objet)</translation>
    </message>
</context>
<context>
    <name>MyPropertyPage3</name>
    <message>
        <source>E-Mail Client</source>
        <translation>Client de messagerie</translation>
    </message>
    <message>
        <source>E-Mail Client Filename:</source>
        <translation>Fichier du client de messagerie :</translation>
    </message>
    <message>
        <source>E-Mail Client Working Directory:</source>
        <translation>Dossier de travail du client de messagerie :</translation>
    </message>
    <message>
        <source>E-Mail Window Name:</source>
        <translation>Titre de la fenêtre du client de messagerie :</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Parcourir...</translation>
    </message>
    <message>
        <source>All options on this page apply to all configurations.</source>
        <translation>Toutes les options de cette page s’appliquent à toutes les configurations.</translation>
    </message>
    <message>
        <source>E-Mail Client Filename</source>
        <translation>Fichier du client de messagerie</translation>
    </message>
    <message>
        <source>Program Files (*.exe *.bat *.com)</source>
        <translation>Fichiers programme (*.exe *.bat *.com)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
</context>
<context>
    <name>OAuthClient</name>
    <message>
        <source>The provider refused: %1</source>
        <translation>Le fournisseur a refusé : %1</translation>
    </message>
    <message>
        <source>The provider could not be reached: %1</source>
        <translation>Le fournisseur est injoignable : %1</translation>
    </message>
    <message>
        <source>The provider&apos;s answer holds no access token (HTTP %1)</source>
        <translation>La réponse du fournisseur ne contient aucun jeton d’accès (HTTP %1)</translation>
    </message>
    <message>
        <source>The token endpoint %1 sent an answer larger than %L2 KiB; it was not read.</source>
        <translation>Le point de terminaison de jeton %1 a envoyé une réponse de plus de %L2 Kio ; elle n’a pas été lue.</translation>
    </message>
    <message>
        <source>The token endpoint %1 did not answer within %L2 seconds.</source>
        <translation>Le point de terminaison de jeton %1 n’a pas répondu dans les %L2 secondes.</translation>
    </message>
    <message>
        <source>No client id is set for the OAuth 2.0 sign-in.</source>
        <translation>Aucun ID client n’est défini pour la connexion OAuth 2.0.</translation>
    </message>
    <message>
        <source>The OAuth 2.0 endpoints must be https addresses.</source>
        <translation>Les points de terminaison OAuth 2.0 doivent être des adresses https.</translation>
    </message>
    <message>
        <source>Kerbo could not listen for the browser&apos;s answer.</source>
        <translation>Kerbo n’a pas pu attendre la réponse du navigateur.</translation>
    </message>
    <message>
        <source>Not signed in yet.</source>
        <translation>Pas encore connecté.</translation>
    </message>
</context>
<context>
    <name>ProtocolLog</name>
    <message>
        <source>it is a symbolic link</source>
        <translation>c’est un lien symbolique</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>il appartient à un autre utilisateur</translation>
    </message>
    <message>
        <source>it cannot be made private</source>
        <translation>il ne peut pas être rendu privé</translation>
    </message>
    <message>
        <source>it could not be renamed</source>
        <translation>il n’a pas pu être renommé</translation>
    </message>
    <message>
        <source>Kerbo cannot write the protocol log %1: %2.</source>
        <translation>Kerbo ne peut pas écrire le journal du protocole %1 : %2.</translation>
    </message>
</context>
<context>
    <name>SocketErrors</name>
    <message>
        <source>nSockAddrLen is incorrect</source>
        <translation>nSockAddrLen est incorrect</translation>
    </message>
    <message>
        <source>Socket not bound</source>
        <translation>Socket non lié</translation>
    </message>
    <message>
        <source>No more file descriptors available</source>
        <translation>Plus aucun descripteur de fichier disponible</translation>
    </message>
    <message>
        <source>Would block</source>
        <translation>Serait bloquant</translation>
    </message>
    <message>
        <source>Blocking Operation in progress</source>
        <translation>Opération bloquante en cours</translation>
    </message>
    <message>
        <source>Not a socket</source>
        <translation>Pas un socket</translation>
    </message>
    <message>
        <source>Destination address required</source>
        <translation>Adresse de destination requise</translation>
    </message>
    <message>
        <source>Port type wrong</source>
        <translation>Type de port incorrect</translation>
    </message>
    <message>
        <source>Port not supported</source>
        <translation>Port non pris en charge</translation>
    </message>
    <message>
        <source>Socket type not supported</source>
        <translation>Type de socket non pris en charge</translation>
    </message>
    <message>
        <source>Address Family Not Sopported</source>
        <translation>Famille d’adresses non prise en charge</translation>
    </message>
    <message>
        <source>Address in use</source>
        <translation>Adresse déjà utilisée</translation>
    </message>
    <message>
        <source>No addresses available</source>
        <translation>Aucune adresse disponible</translation>
    </message>
    <message>
        <source>Network Failure</source>
        <translation>Panne du réseau</translation>
    </message>
    <message>
        <source>Network unreachable</source>
        <translation>Réseau inaccessible</translation>
    </message>
    <message>
        <source>No buffer space available</source>
        <translation>Aucun espace tampon disponible</translation>
    </message>
    <message>
        <source>Socket already connected</source>
        <translation>Socket déjà connecté</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Délai dépassé</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Connexion refusée</translation>
    </message>
    <message>
        <source>AfxSocketInit function not called</source>
        <translation>Fonction AfxSocketInit non appelée</translation>
    </message>
    <message>
        <source>Unknown Error</source>
        <translation>Erreur inconnue</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>&amp;About Kerbo...</source>
        <translation>À &amp;propos de Kerbo...</translation>
    </message>
    <message>
        <source>Windows sockets initialization failed.</source>
        <translation>L’initialisation des sockets Windows a échoué.</translation>
    </message>
    <message>
        <source>%lu KB</source>
        <translation>%lu Ko</translation>
    </message>
    <message>
        <source>The Kerbo developers</source>
        <translation>Les développeurs de Kerbo</translation>
    </message>
    <message>
        <source>About Kerbo</source>
        <translation>À propos de Kerbo</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Reset Counters for ALL Configurations</source>
        <translation>Réinitialiser les compteurs de TOUTES les configurations</translation>
    </message>
</context>
<context>
    <name>TokenCommand</name>
    <message>
        <source>The token command is empty or has a quote left open.</source>
        <translation>La commande de jeton est vide ou contient un guillemet non fermé.</translation>
    </message>
    <message>
        <source>The token command &quot;%1&quot; could not be started: %2</source>
        <translation>La commande de jeton « %1 » n’a pas pu être lancée : %2</translation>
    </message>
    <message>
        <source>no such program</source>
        <translation>programme introuvable</translation>
    </message>
    <message>
        <source>The token command did not finish within %L1 seconds.</source>
        <translation>La commande de jeton ne s’est pas terminée dans les %L1 secondes.</translation>
    </message>
    <message>
        <source>The token command printed more than %L1 KiB and was stopped.</source>
        <translation>La commande de jeton a affiché plus de %L1 Kio et a été arrêtée.</translation>
    </message>
    <message>
        <source>The token command crashed</source>
        <translation>La commande de jeton a planté</translation>
    </message>
    <message>
        <source>The token command failed with exit status %1</source>
        <translation>La commande de jeton a échoué avec le code de sortie %1</translation>
    </message>
    <message>
        <source>The token command printed no access token</source>
        <translation>La commande de jeton n’a affiché aucun jeton d’accès</translation>
    </message>
</context>
<context>
    <name>UserManual</name>
    <message>
        <source>The user manual could not be opened. It is installed with Kerbo as index.html in its documentation folder.</source>
        <translation>Le manuel n’a pas pu être ouvert. Il est installé avec Kerbo sous le nom index.html dans son dossier de documentation.</translation>
    </message>
    <message>
        <source>The user manual could not be opened: no program to show web pages is set up. Open this file in a web browser:
%1</source>
        <translation>Le manuel n’a pas pu être ouvert : aucun programme d’affichage de pages web n’est configuré. Ouvrez ce fichier dans un navigateur web :
%1</translation>
    </message>
    <message>
        <source>The user manual could not be opened. Open this file in a web browser:
%1</source>
        <translation>Le manuel n’a pas pu être ouvert. Ouvrez ce fichier dans un navigateur web :
%1</translation>
    </message>
</context>
</TS>
