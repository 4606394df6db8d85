<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>corvane</name>
    <message>
        <source>City</source>
        <translation>Ville</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Numéro</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Dial String</source>
        <translation>Numéro composé</translation>
    </message>
    <message>
        <source>Duplicate bookmark.</source>
        <translation>Ce favori existe déjà.</translation>
    </message>
    <message>
        <source>Do you want to replace the bookmark?</source>
        <translation>Voulez-vous remplacer le favori ?</translation>
    </message>
    <message>
        <source>Authenticating username/password ...</source>
        <translation>Vérification de l’identifiant et du mot de passe ...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion en cours...</translation>
    </message>
    <message>
        <source>Dialing %s %s...(%u seconds)</source>
        <translation>Appel de %s %s...(%u secondes)</translation>
    </message>
    <message>
        <source>Establishing VPN connection...</source>
        <translation>Établissement de la connexion VPN...</translation>
    </message>
    <message>
        <source>Connected to %s %s</source>
        <translation>Connecté à %s %s</translation>
    </message>
    <message>
        <source>The connection was terminated.</source>
        <translation>La connexion a été coupée.</translation>
    </message>
    <message>
        <source>User Info</source>
        <translation>Identifiants</translation>
    </message>
    <message>
        <source>Unable to connect to the specified numbers.</source>
        <translation>Impossible de se connecter aux numéros choisis.</translation>
    </message>
    <message>
        <source>Access denied because your username/password is invalid.  Please confirm your username/password was input correctly.&quot;</source>
        <translation>Accès refusé : l’identifiant ou le mot de passe est incorrect. Vérifiez que vous les avez bien saisis.</translation>
    </message>
    <message>
        <source>Authenticating VPN username/password...</source>
        <translation>Vérification de l’identifiant VPN et du mot de passe...</translation>
    </message>
    <message>
        <source>Your connection was ended because it was idle.</source>
        <translation>La connexion a été coupée faute d’activité.</translation>
    </message>
    <message>
        <source>You must specify the user name.</source>
        <translation>Indiquez votre identifiant.</translation>
    </message>
    <message>
        <source>You must specify the domain.</source>
        <translation>Indiquez le domaine.</translation>
    </message>
    <message>
        <source>You must specify the password.</source>
        <translation>Indiquez votre mot de passe.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Duration: %s</source>
        <translation>Durée : %s</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Sent: %s  Received: %s</source>
        <translation>Envoyé : %s  Reçu : %s</translation>
    </message>
    <message>
        <source>  Rate: %s/s</source>
        <translation>  Débit : %s/s</translation>
    </message>
    <message>
        <source>ERROR: Unable to create phonebook entry %d</source>
        <translation>ERREUR : impossible de créer l’entrée d’annuaire (%d)</translation>
    </message>
    <message>
        <source>Can not set dial entry params: %ld</source>
        <translation>Impossible de régler les paramètres d’appel : %ld</translation>
    </message>
    <message>
        <source>Reconnecting in %d seconds: attempt %d of %d, %s</source>
        <translation>Reconnexion dans %d secondes : essai %d sur %d, %s</translation>
    </message>
    <message>
        <source>Next attempt in %d seconds: attempt %d of %d, %s</source>
        <translation>Nouvel essai dans %d secondes : essai %d sur %d, %s</translation>
    </message>
    <message>
        <source>Reconnecting: attempt %d of %d, %s</source>
        <translation>Reconnexion : essai %d sur %d, %s</translation>
    </message>
    <message>
        <source>Attempt %d of %d, %s</source>
        <translation>Essai %d sur %d, %s</translation>
    </message>
    <message>
        <source>Opening port</source>
        <translation>Ouverture du port</translation>
    </message>
    <message>
        <source>Port opened</source>
        <translation>Port ouvert</translation>
    </message>
    <message>
        <source>Connecting device</source>
        <translation>Connexion du modem</translation>
    </message>
    <message>
        <source>Dialing %s...
 %s...
(%s seconds...)</source>
        <translation>Appel de %s...
 %s...
(%s secondes...)</translation>
    </message>
    <message>
        <source>The connection was idle for 1 minute and was ended.</source>
        <translation>La connexion est restée inutilisée 1 minute et a été coupée.</translation>
    </message>
    <message>
        <source>The connection was idle for %d minutes and was ended.</source>
        <translation>La connexion est restée inutilisée %d minutes et a été coupée.</translation>
    </message>
    <message>
        <source>Do you really want to disconnect?</source>
        <translation>Voulez-vous vraiment vous déconnecter ?</translation>
    </message>
    <message>
        <source>Connection limit of %d minutes exceeded.</source>
        <translation>La durée maximale de %d minutes est dépassée.</translation>
    </message>
    <message>
        <source>%s - %s</source>
        <translation>%s - %s</translation>
    </message>
    <message>
        <source>Can not get device information</source>
        <translation>Impossible de lire les informations du modem</translation>
    </message>
    <message>
        <source>Can not get line information : %ld</source>
        <translation>Impossible de lire les informations de la ligne : %ld</translation>
    </message>
    <message>
        <source>Can not open line : %ld</source>
        <translation>Impossible d’ouvrir la ligne : %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration infomration : %ld</source>
        <translation>Impossible de lire la configuration du modem : %ld</translation>
    </message>
    <message>
        <source>Script &quot;%s&quot; not used: it must be a file of %s</source>
        <translation>Script « %s » non utilisé : ce doit être un fichier de %s</translation>
    </message>
    <message>
        <source>The line is busy. Try again later, or choose another access point.</source>
        <translation>La ligne est occupée. Réessayez plus tard ou choisissez un autre point d’accès.</translation>
    </message>
    <message>
        <source>Nobody answered at the access point. Try again later, or choose another access point.</source>
        <translation>Le point d’accès ne répond pas. Réessayez plus tard ou choisissez un autre point d’accès.</translation>
    </message>
    <message>
        <source>The call was answered, but no modem answered it. Try again, or choose another access point.</source>
        <translation>L’appel a abouti, mais aucun modem n’a répondu. Réessayez ou choisissez un autre point d’accès.</translation>
    </message>
    <message>
        <source>There is no dial tone. Check that the phone cable is plugged in, and whether this line needs a prefix for an outside line (Dial Properties).</source>
        <translation>Pas de tonalité. Vérifiez que le câble téléphonique est branché et si cette ligne demande un préfixe pour sortir (Numérotation).</translation>
    </message>
    <message>
        <source>Check the user name, the domain and the password under Options, User Info; the password must match in capitals and small letters.</source>
        <translation>Vérifiez l’identifiant, le domaine et le mot de passe dans Options, Identifiants ; le mot de passe distingue majuscules et minuscules.</translation>
    </message>
    <message>
        <source>Your account may not dial in. Ask your provider&apos;s support to allow it.</source>
        <translation>Votre compte n’a pas le droit de se connecter par téléphone. Demandez à l’assistance de votre fournisseur de l’autoriser.</translation>
    </message>
    <message>
        <source>The modem does not answer. Check that it is plugged in and switched on, or choose another device (Options, Device).</source>
        <translation>Le modem ne répond pas. Vérifiez qu’il est branché et allumé, ou choisissez un autre modem (Options, Modem).</translation>
    </message>
    <message>
        <source>The modem gave an answer the dialer does not understand. Switch the modem off and on, or choose another device (Options, Device).</source>
        <translation>Le modem a donné une réponse incompréhensible. Éteignez-le puis rallumez-le, ou choisissez un autre modem (Options, Modem).</translation>
    </message>
    <message>
        <source>The modem is in use by another program, or it is not there. Close the other program, or choose another device (Options, Device).</source>
        <translation>Le modem est utilisé par un autre programme ou il est absent. Fermez l’autre programme ou choisissez un autre modem (Options, Modem).</translation>
    </message>
    <message>
        <source>The VPN server did not accept the connection. Try again later; if it keeps happening, ask your provider&apos;s support.</source>
        <translation>Le serveur VPN a refusé la connexion. Réessayez plus tard ; si cela se reproduit, contactez l’assistance de votre fournisseur.</translation>
    </message>
    <message>
        <source>The access point answered, but the connection could not be set up. Try again, or choose another access point.</source>
        <translation>Le point d’accès a répondu, mais la connexion n’a pas pu s’établir. Réessayez ou choisissez un autre point d’accès.</translation>
    </message>
    <message>
        <source>Ras Error %d : %s</source>
        <translation>Erreur RAS %d : %s</translation>
    </message>
    <message>
        <source>Ras Dial Error %d</source>
        <translation>Erreur d’appel RAS %d</translation>
    </message>
    <message>
        <source>Corvane: dialing</source>
        <translation>Corvane : appel en cours</translation>
    </message>
    <message>
        <source>Corvane: connected</source>
        <translation>Corvane : connecté</translation>
    </message>
    <message>
        <source>Corvane: disconnected</source>
        <translation>Corvane : déconnecté</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain the character |.</source>
        <translation>Le nom d’un favori ne peut pas contenir le caractère |.</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain a line break.</source>
        <translation>Le nom d’un favori ne peut pas contenir de saut de ligne.</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id contains the character |.</source>
        <translation>Ce point d’accès ne peut pas être mis en favori : son identifiant contient le caractère |.</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id and dial string are too long.</source>
        <translation>Ce point d’accès ne peut pas être mis en favori : son identifiant et son numéro sont trop longs.</translation>
    </message>
    <message>
        <source>VPN</source>
        <translation>VPN</translation>
    </message>
    <message>
        <source>You must specify the VPN user name.</source>
        <translation>Indiquez votre identifiant VPN.</translation>
    </message>
    <message>
        <source>You must specify the VPN password.</source>
        <translation>Indiquez votre mot de passe VPN.</translation>
    </message>
    <message>
        <source>Can not initialize TAPI: %ld</source>
        <translation>Impossible de démarrer la téléphonie : %ld</translation>
    </message>
    <message>
        <source>Can not open TAPI line: %ld</source>
        <translation>Impossible d’ouvrir la ligne téléphonique : %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %ld</source>
        <translation>Impossible de lire la configuration du modem : %ld</translation>
    </message>
    <message>
        <source>Can not create RASEntry : %ld</source>
        <translation>Impossible de créer l’entrée d’appel : %ld</translation>
    </message>
    <message>
        <source>Please select a device</source>
        <translation>Choisissez un modem</translation>
    </message>
    <message>
        <source>Please select a device to configure.</source>
        <translation>Choisissez le modem à configurer.</translation>
    </message>
    <message>
        <source>Unable to get information about the device.</source>
        <translation>Impossible de lire les informations du modem.</translation>
    </message>
    <message>
        <source>Can not initialize TAPI line: %ld</source>
        <translation>Impossible de préparer la ligne téléphonique : %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %x</source>
        <translation>Impossible de lire la configuration du modem : %x</translation>
    </message>
    <message>
        <source>Can not set device RAS entry information: %ld</source>
        <translation>Impossible d’enregistrer les réglages d’appel du modem : %ld</translation>
    </message>
    <message>
        <source>Dial Properties</source>
        <translation>Numérotation</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Dialing from location</source>
        <translation>Lieu d’appel</translation>
    </message>
    <message>
        <source>Dial prefix:</source>
        <translation>Préfixe de sortie :</translation>
    </message>
    <message>
        <source>Disable call waiting:</source>
        <translation>Désactiver le signal d’appel :</translation>
    </message>
    <message>
        <source>Dial using:</source>
        <translation>Numérotation par :</translation>
    </message>
    <message>
        <source>Same location</source>
        <translation>Même lieu</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Pays :</translation>
    </message>
    <message>
        <source>Area code:</source>
        <translation>Indicatif :</translation>
    </message>
    <message>
        <source>Area rule:</source>
        <translation>Règle d’indicatif :</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Fréquences vocales</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Impulsions</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>Dial area code</source>
        <translation>Composer l’indicatif</translation>
    </message>
    <message>
        <source>Dial 1 + area code</source>
        <translation>Composer 1 + indicatif</translation>
    </message>
    <message>
        <source>Unable to open country file</source>
        <translation>Impossible d’ouvrir la liste des pays</translation>
    </message>
    <message>
        <source>%.1f%% of 1 call connected</source>
        <translation>%.1f%% d’1 appel abouti</translation>
    </message>
    <message>
        <source>%.1f%% of %u calls connected</source>
        <translation>%.1f%% de %u appels aboutis</translation>
    </message>
    <message>
        <source>, in %.0f s (median)</source>
        <translation>, en %.0f s (médiane)</translation>
    </message>
    <message>
        <source>ERROR: Allocation failed for Line Devices</source>
        <translation>ERREUR : mémoire insuffisante pour les modems</translation>
    </message>
    <message>
        <source>ERROR: Could not get device properties</source>
        <translation>ERREUR : impossible de lire les propriétés du modem</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (SetLocation)</source>
        <translation>ERREUR : pas de règles de numérotation pour le code pays %d (SetLocation)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (DomesticCall)</source>
        <translation>ERREUR : pas de règles de numérotation pour le code pays %d (DomesticCall)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get country TAPI code for %s (Translate)</source>
        <translation>ERREUR : pas de code pays pour %s (Translate)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (Translate)</source>
        <translation>ERREUR : pas de règles de numérotation pour le code pays %d (Translate)</translation>
    </message>
    <message>
        <source>POP database is empty; Please sync the phonebook.</source>
        <translation>L’annuaire des points d’accès est vide ; synchronisez-le.</translation>
    </message>
    <message>
        <source>No device is provisioned at %s. Provision it with &quot;corvane-ctl device init %s&quot;.</source>
        <translation>Aucun appareil n’est configuré dans %s. Configurez-le avec « corvane-ctl device init %s ».</translation>
    </message>
    <message>
        <source>POP database is empty, and the customer profile names no phonebook address (PhonebookURL1) to sync it from. Provision the device with &quot;corvane-ctl device init %s --force&quot;.</source>
        <translation>L’annuaire des points d’accès est vide et le profil client n’indique aucune adresse (PhonebookURL1) pour le synchroniser. Reconfigurez l’appareil avec « corvane-ctl device init %s --force ».</translation>
    </message>
    <message>
        <source>ERROR: Unable to read the mobile operators (%s)</source>
        <translation>ERREUR : impossible de lire les opérateurs mobiles (%s)</translation>
    </message>
    <message>
        <source>Mobile data line</source>
        <translation>Ligne de données mobiles</translation>
    </message>
    <message>
        <source>Telephone line</source>
        <translation>Ligne téléphonique</translation>
    </message>
    <message>
        <source>Roaming</source>
        <translation>Itinérance</translation>
    </message>
    <message>
        <source>Roaming on %s</source>
        <translation>Itinérance sur %s</translation>
    </message>
    <message>
        <source>%d dBm</source>
        <translation>%d dBm</translation>
    </message>
    <message>
        <source>The SIM asks for its PIN. Enter the PIN under Options, User Info, and connect again.</source>
        <translation>La carte SIM demande son code PIN. Saisissez le code PIN dans Options, Identifiants, puis connectez-vous de nouveau.</translation>
    </message>
    <message>
        <source>The SIM refused the PIN. Enter the right PIN under Options, User Info; after three wrong PINs the SIM asks for its PUK.</source>
        <translation>La carte SIM a refusé le code PIN. Saisissez le bon code PIN dans Options, Identifiants ; après trois codes PIN erronés, la carte SIM demande son code PUK.</translation>
    </message>
    <message>
        <source>The SIM is locked and asks for its PUK. Unlock it with the PUK from your mobile operator (in a phone, for example), then connect again.</source>
        <translation>La carte SIM est bloquée et demande son code PUK. Débloquez-la avec le code PUK de votre opérateur mobile (dans un téléphone, par exemple), puis connectez-vous de nouveau.</translation>
    </message>
    <message>
        <source>The SIM is missing or not ready. Check that it sits the right way in the modem, wait a moment, and connect again.</source>
        <translation>La carte SIM est absente ou pas prête. Vérifiez qu’elle est insérée dans le bon sens dans le modem, patientez un instant, puis connectez-vous de nouveau.</translation>
    </message>
    <message>
        <source>The mobile network refused this SIM. Ask your mobile operator whether the SIM is active and may be used in this country.</source>
        <translation>Le réseau mobile a refusé cette carte SIM. Demandez à votre opérateur mobile si la carte SIM est active et peut être utilisée dans ce pays.</translation>
    </message>
    <message>
        <source>The modem is not on a mobile network. Check that there is coverage here, or move to another place, and connect again.</source>
        <translation>Le modem n’est inscrit sur aucun réseau mobile. Vérifiez que le réseau est disponible ici, ou changez d’endroit, puis connectez-vous de nouveau.</translation>
    </message>
    <message>
        <source>The modem found no mobile network it may use within a minute. Move to a place with better coverage, or try again later.</source>
        <translation>Le modem n’a trouvé en une minute aucun réseau mobile qu’il puisse utiliser. Placez-vous là où le réseau passe mieux, ou réessayez plus tard.</translation>
    </message>
    <message>
        <source>The modem is on another operator&apos;s network (roaming), and roaming is not allowed. Roaming may cost extra; to connect anyway, allow it under Options, Connection.</source>
        <translation>Le modem est sur le réseau d’un autre opérateur (itinérance), et l’itinérance n’est pas autorisée. L’itinérance peut coûter plus cher ; pour vous connecter quand même, autorisez-la dans Options, Connexion.</translation>
    </message>
    <message>
        <source>The SIM PIN must be 4 to 8 digits.</source>
        <translation>Le code PIN de la carte SIM doit compter de 4 à 8 chiffres.</translation>
    </message>
</context>
<context>
    <name>corvane::CAboutDlg</name>
    <message>
        <source>Dial-up roaming for travellers</source>
        <translation>L’accès par téléphone partout en voyage</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>On the emulated handheld: every call is simulated.</source>
        <translation>Sur l’appareil émulé : chaque appel est simulé.</translation>
    </message>
</context>
<context>
    <name>corvane::CAddBookmarkDlg</name>
    <message>
        <source>Add Bookmark</source>
        <translation>Ajouter un favori</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>Numéro composé</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Nom :</translation>
    </message>
</context>
<context>
    <name>corvane::CBookmarksDlg</name>
    <message>
        <source>Bookmarks</source>
        <translation>Favoris</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Connexion</translation>
    </message>
    <message>
        <source>Delete the bookmark &quot;%1&quot;?</source>
        <translation>Supprimer le favori « %1 » ?</translation>
    </message>
    <message>
        <source>Delete the %1 selected bookmarks?</source>
        <translation>Supprimer les %1 favoris sélectionnés ?</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectOptDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionOptionsDlg</name>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Redial</source>
        <translation>Rappel</translation>
    </message>
    <message>
        <source>Redial attempts:</source>
        <translation>Nombre de rappels :</translation>
    </message>
    <message>
        <source>Pause between attempts:</source>
        <translation>Pause entre deux essais :</translation>
    </message>
    <message>
        <source>Dial timeout:</source>
        <translation>Durée maximale d’un appel :</translation>
    </message>
    <message>
        <source>Idle line</source>
        <translation>Ligne inutilisée</translation>
    </message>
    <message>
        <source>Idle time:</source>
        <translation>Inactivité :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;SmartRedial: dial again when a call fails</source>
        <translation>&amp;SmartRedial : rappeler si l’appel échoue</translation>
    </message>
    <message>
        <source>&amp;Reconnect when the line drops</source>
        <translation>Se &amp;reconnecter si la ligne est coupée</translation>
    </message>
    <message>
        <source>&amp;Hang up when the line is idle</source>
        <translation>Ra&amp;ccrocher si la ligne reste inutilisée</translation>
    </message>
    <message>
        <source>Redial &amp;attempts:</source>
        <translation>&amp;Nombre de rappels :</translation>
    </message>
    <message>
        <source>&amp;Pause between attempts:</source>
        <translation>&amp;Pause entre deux essais :</translation>
    </message>
    <message>
        <source>Dial &amp;timeout:</source>
        <translation>&amp;Durée maximale d’un appel :</translation>
    </message>
    <message>
        <source>Idle ti&amp;me:</source>
        <translation>&amp;Inactivité :</translation>
    </message>
    <message>
        <source>Allow r&amp;oaming</source>
        <translation>Autoriser l’i&amp;tinérance</translation>
    </message>
    <message>
        <source>A mobile line may dial while registered on another operator&apos;s network.</source>
        <translation>Une ligne mobile peut appeler depuis le réseau d’un autre opérateur.</translation>
    </message>
    <message>
        <source>Mobile line</source>
        <translation>Ligne mobile</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionStatusDlg</name>
    <message>
        <source>Connection Status</source>
        <translation>État de la connexion</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Préparation...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The call&apos;s progress</source>
        <translation>Progression de l’appel</translation>
    </message>
    <message>
        <source>The call&apos;s status</source>
        <translation>État de l’appel</translation>
    </message>
    <message>
        <source>The attempt of a redialling call</source>
        <translation>Tentative de rappel automatique</translation>
    </message>
    <message>
        <source>The connection&apos;s traffic</source>
        <translation>Trafic de la connexion</translation>
    </message>
    <message>
        <source>Why the connection ended</source>
        <translation>Raison de la fin de la connexion</translation>
    </message>
    <message>
        <source>Dial &amp;Another</source>
        <translation>&amp;Composer un autre</translation>
    </message>
    <message>
        <source>Emulated handheld: a simulated call.</source>
        <translation>Appareil émulé : appel simulé.</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Déconnecter</translation>
    </message>
    <message>
        <source>Signal: not known</source>
        <translation>Signal : inconnu</translation>
    </message>
    <message>
        <source>Signal: %1 of %2 bars</source>
        <translation>Signal : %1 barres sur %2</translation>
    </message>
    <message>
        <source>The mobile network</source>
        <translation>Le réseau mobile</translation>
    </message>
    <message>
        <source>The mobile signal</source>
        <translation>La force du signal</translation>
    </message>
</context>
<context>
    <name>corvane::CCorvaneView</name>
    <message>
        <source>Location</source>
        <translation>Lieu</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Pays :</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Région :</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Ville :</translation>
    </message>
    <message>
        <source>Area Code:</source>
        <translation>Indicatif :</translation>
    </message>
    <message>
        <source>&amp;Country:</source>
        <translation>&amp;Pays :</translation>
    </message>
    <message>
        <source>&amp;State:</source>
        <translation>&amp;Région :</translation>
    </message>
    <message>
        <source>Ci&amp;ty:</source>
        <translation>&amp;Ville :</translation>
    </message>
    <message>
        <source>&amp;Area Code:</source>
        <translation>&amp;Indicatif :</translation>
    </message>
    <message>
        <source>Digits only; the list shows the access points of this area code</source>
        <translation>Chiffres uniquement ; la liste montre les points d’accès de cet indicatif</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Effacer</translation>
    </message>
    <message>
        <source>Empties the area code and lists every access point</source>
        <translation>Vide l’indicatif et liste tous les points d’accès</translation>
    </message>
    <message>
        <source>Location picture</source>
        <translation>Image du lieu</translation>
    </message>
    <message>
        <source>A globe: the chosen location</source>
        <translation>Un globe : le lieu choisi</translation>
    </message>
    <message>
        <source>Access points</source>
        <translation>Points d’accès</translation>
    </message>
    <message>
        <source>The access points of the chosen location; Connect dials the selected ones</source>
        <translation>Les points d’accès du lieu choisi ; Connexion compose ceux qui sont sélectionnés</translation>
    </message>
    <message>
        <source> &amp;Dial Properties...</source>
        <translation> &amp;Numérotation...</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>Numéro composé</translation>
    </message>
    <message>
        <source>The number Connect dials for the selected access point</source>
        <translation>Le numéro que Connexion compose pour le point d’accès sélectionné</translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation>&amp;Connexion</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Plan:</source>
        <translation>Forfai&amp;t :</translation>
    </message>
    <message>
        <source>Operator:</source>
        <translation>Opérateur :</translation>
    </message>
    <message>
        <source>Plan:</source>
        <translation>Forfait :</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Forfait</translation>
    </message>
    <message>
        <source>APN</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>The plans of the chosen operator; Connect dials the selected ones</source>
        <translation>Les forfaits de l’opérateur choisi ; Connexion compose ceux qui sont sélectionnés</translation>
    </message>
    <message>
        <source>Op&amp;erator:</source>
        <translation>Opé&amp;rateur :</translation>
    </message>
</context>
<context>
    <name>corvane::CDeviceSelectDlg</name>
    <message>
        <source>Device Selection</source>
        <translation>Choix du modem</translation>
    </message>
    <message>
        <source>Select a device</source>
        <translation>Choisissez un modem</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Select a device</source>
        <translation>&amp;Choisissez un modem</translation>
    </message>
    <message>
        <source>C&amp;onfigure...</source>
        <translation>&amp;Configurer...</translation>
    </message>
    <message>
        <source>Kind of line</source>
        <translation>Type de ligne</translation>
    </message>
</context>
<context>
    <name>corvane::CDialPropertiesDlg</name>
    <message>
        <source>Sa&amp;me location</source>
        <translation>&amp;Même lieu</translation>
    </message>
    <message>
        <source>Dial &amp;prefix:</source>
        <translation>&amp;Préfixe de sortie :</translation>
    </message>
    <message>
        <source>Disable call &amp;waiting:</source>
        <translation>&amp;Désactiver le signal d’appel :</translation>
    </message>
    <message>
        <source>Dial &amp;using:</source>
        <translation>&amp;Numérotation par :</translation>
    </message>
    <message>
        <source>C&amp;ountry:</source>
        <translation>P&amp;ays :</translation>
    </message>
    <message>
        <source>&amp;Area code:</source>
        <translation>&amp;Indicatif :</translation>
    </message>
    <message>
        <source>Area &amp;rule:</source>
        <translation>&amp;Règle d’indicatif :</translation>
    </message>
</context>
<context>
    <name>corvane::CLogin</name>
    <message>
        <source>User name:</source>
        <translation>Identifiant :</translation>
    </message>
    <message>
        <source>Domain:</source>
        <translation>Domaine :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>nT Domain</source>
        <translation>Domaine NT</translation>
    </message>
    <message>
        <source>Sa&amp;ve password</source>
        <translation>&amp;Enregistrer le mot de passe</translation>
    </message>
    <message>
        <source>n&amp;T Domain</source>
        <translation>&amp;Domaine NT</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Identifiant :</translation>
    </message>
    <message>
        <source>&amp;Domain:</source>
        <translation>&amp;Domaine :</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Mot de passe :</translation>
    </message>
    <message>
        <source>SIM PIN:</source>
        <translation>Code PIN de la SIM :</translation>
    </message>
    <message>
        <source>SIM P&amp;IN:</source>
        <translation>&amp;Code PIN de la SIM :</translation>
    </message>
</context>
<context>
    <name>corvane::CMainFrame</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Modem</translation>
    </message>
    <message>
        <source>&amp;User Info</source>
        <translation>&amp;Identifiants</translation>
    </message>
    <message>
        <source>&amp;Connection...</source>
        <translation>&amp;Connexion...</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>&amp;Favoris</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ajouter</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>&amp;Choisir</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;À propos</translation>
    </message>
</context>
<context>
    <name>corvane::CVpnLogin</name>
    <message>
        <source>VPN user name:</source>
        <translation>Identifiant VPN :</translation>
    </message>
    <message>
        <source>VPN password:</source>
        <translation>Mot de passe VPN :</translation>
    </message>
    <message>
        <source>VPN domain:</source>
        <translation>Domaine VPN :</translation>
    </message>
    <message>
        <source>VPN &amp;domain:</source>
        <translation>&amp;Domaine VPN :</translation>
    </message>
    <message>
        <source>VPN &amp;user name:</source>
        <translation>&amp;Identifiant VPN :</translation>
    </message>
    <message>
        <source>VPN &amp;password:</source>
        <translation>&amp;Mot de passe VPN :</translation>
    </message>
</context>
<context>
    <name>corvane::ConnectionTrayIcon</name>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Connexion</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Déconnecter</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Afficher</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
</context>
<context>
    <name>corvane::LineConfigDialog</name>
    <message>
        <source>Baud rate:</source>
        <translation>Vitesse (bauds) :</translation>
    </message>
    <message>
        <source>Flow control:</source>
        <translation>Contrôle de flux :</translation>
    </message>
    <message>
        <source>Extra settings:</source>
        <translation>Réglages supplémentaires :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Baud rate:</source>
        <translation>&amp;Vitesse (bauds) :</translation>
    </message>
    <message>
        <source>&amp;Flow control:</source>
        <translation>&amp;Contrôle de flux :</translation>
    </message>
    <message>
        <source>&amp;Extra settings:</source>
        <translation>&amp;Réglages supplémentaires :</translation>
    </message>
</context>
<context>
    <name>corvane::QtMessageBoxService</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
</context>
</TS>
