<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>corvane</name>
    <message>
        <source>City</source>
        <translation>Stadt</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Dial String</source>
        <translation>Wählfolge</translation>
    </message>
    <message>
        <source>Duplicate bookmark.</source>
        <translation>Dieses Lesezeichen gibt es schon.</translation>
    </message>
    <message>
        <source>Do you want to replace the bookmark?</source>
        <translation>Möchten Sie das Lesezeichen ersetzen?</translation>
    </message>
    <message>
        <source>Authenticating username/password ...</source>
        <translation>Benutzername und Passwort werden geprüft ...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird aufgebaut...</translation>
    </message>
    <message>
        <source>Dialing %s %s...(%u seconds)</source>
        <translation>Wähle %s %s...(%u Sekunden)</translation>
    </message>
    <message>
        <source>Establishing VPN connection...</source>
        <translation>VPN-Verbindung wird aufgebaut...</translation>
    </message>
    <message>
        <source>Connected to %s %s</source>
        <translation>Verbunden mit %s %s</translation>
    </message>
    <message>
        <source>The connection was terminated.</source>
        <translation>Die Verbindung wurde beendet.</translation>
    </message>
    <message>
        <source>User Info</source>
        <translation>Benutzerdaten</translation>
    </message>
    <message>
        <source>Unable to connect to the specified numbers.</source>
        <translation>Mit keiner der gewählten Nummern kam eine Verbindung zustande.</translation>
    </message>
    <message>
        <source>Access denied because your username/password is invalid.  Please confirm your username/password was input correctly.&quot;</source>
        <translation>Zugang verweigert: Benutzername oder Passwort stimmen nicht. Bitte prüfen Sie, ob Sie beide richtig eingegeben haben.</translation>
    </message>
    <message>
        <source>Authenticating VPN username/password...</source>
        <translation>VPN-Benutzername und -Passwort werden geprüft...</translation>
    </message>
    <message>
        <source>Your connection was ended because it was idle.</source>
        <translation>Die Verbindung wurde beendet, weil sie ungenutzt war.</translation>
    </message>
    <message>
        <source>You must specify the user name.</source>
        <translation>Bitte geben Sie den Benutzernamen ein.</translation>
    </message>
    <message>
        <source>You must specify the domain.</source>
        <translation>Bitte geben Sie die Domäne ein.</translation>
    </message>
    <message>
        <source>You must specify the password.</source>
        <translation>Bitte geben Sie das Passwort ein.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Duration: %s</source>
        <translation>Dauer: %s</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Sent: %s  Received: %s</source>
        <translation>Gesendet: %s  Empfangen: %s</translation>
    </message>
    <message>
        <source>  Rate: %s/s</source>
        <translation>  Durchsatz: %s/s</translation>
    </message>
    <message>
        <source>ERROR: Unable to create phonebook entry %d</source>
        <translation>FEHLER: Der Telefonbucheintrag ließ sich nicht anlegen (%d)</translation>
    </message>
    <message>
        <source>Can not set dial entry params: %ld</source>
        <translation>Die Wählparameter ließen sich nicht setzen: %ld</translation>
    </message>
    <message>
        <source>Reconnecting in %d seconds: attempt %d of %d, %s</source>
        <translation>Neue Verbindung in %d Sekunden: Versuch %d von %d, %s</translation>
    </message>
    <message>
        <source>Next attempt in %d seconds: attempt %d of %d, %s</source>
        <translation>Nächster Versuch in %d Sekunden: Versuch %d von %d, %s</translation>
    </message>
    <message>
        <source>Reconnecting: attempt %d of %d, %s</source>
        <translation>Neue Verbindung: Versuch %d von %d, %s</translation>
    </message>
    <message>
        <source>Attempt %d of %d, %s</source>
        <translation>Versuch %d von %d, %s</translation>
    </message>
    <message>
        <source>Opening port</source>
        <translation>Anschluss wird geöffnet</translation>
    </message>
    <message>
        <source>Port opened</source>
        <translation>Anschluss geöffnet</translation>
    </message>
    <message>
        <source>Connecting device</source>
        <translation>Gerät wird verbunden</translation>
    </message>
    <message>
        <source>Dialing %s...
 %s...
(%s seconds...)</source>
        <translation>Wähle %s...
 %s...
(%s Sekunden...)</translation>
    </message>
    <message>
        <source>The connection was idle for 1 minute and was ended.</source>
        <translation>Die Verbindung war 1 Minute ungenutzt und wurde beendet.</translation>
    </message>
    <message>
        <source>The connection was idle for %d minutes and was ended.</source>
        <translation>Die Verbindung war %d Minuten ungenutzt und wurde beendet.</translation>
    </message>
    <message>
        <source>Do you really want to disconnect?</source>
        <translation>Möchten Sie die Verbindung wirklich trennen?</translation>
    </message>
    <message>
        <source>Connection limit of %d minutes exceeded.</source>
        <translation>Die Höchstdauer von %d Minuten ist erreicht.</translation>
    </message>
    <message>
        <source>%s - %s</source>
        <translation>%s - %s</translation>
    </message>
    <message>
        <source>Can not get device information</source>
        <translation>Die Geräteangaben sind nicht lesbar</translation>
    </message>
    <message>
        <source>Can not get line information : %ld</source>
        <translation>Die Leitungsangaben sind nicht lesbar: %ld</translation>
    </message>
    <message>
        <source>Can not open line : %ld</source>
        <translation>Die Leitung lässt sich nicht öffnen: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration infomration : %ld</source>
        <translation>Die Geräteeinstellungen sind nicht lesbar: %ld</translation>
    </message>
    <message>
        <source>Script &quot;%s&quot; not used: it must be a file of %s</source>
        <translation>Skript „%s“ nicht verwendet: Es muss eine Datei in %s sein</translation>
    </message>
    <message>
        <source>The line is busy. Try again later, or choose another access point.</source>
        <translation>Die Leitung ist besetzt. Versuchen Sie es später noch einmal oder wählen Sie einen anderen Einwahlpunkt.</translation>
    </message>
    <message>
        <source>Nobody answered at the access point. Try again later, or choose another access point.</source>
        <translation>Am Einwahlpunkt hat niemand abgenommen. Versuchen Sie es später noch einmal oder wählen Sie einen anderen Einwahlpunkt.</translation>
    </message>
    <message>
        <source>The call was answered, but no modem answered it. Try again, or choose another access point.</source>
        <translation>Der Anruf wurde angenommen, aber kein Modem hat geantwortet. Versuchen Sie es noch einmal oder wählen Sie einen anderen Einwahlpunkt.</translation>
    </message>
    <message>
        <source>There is no dial tone. Check that the phone cable is plugged in, and whether this line needs a prefix for an outside line (Dial Properties).</source>
        <translation>Kein Wählton. Prüfen Sie, ob das Telefonkabel steckt und ob diese Leitung eine Vorwahl für die Amtsleitung braucht (Wählregeln).</translation>
    </message>
    <message>
        <source>Check the user name, the domain and the password under Options, User Info; the password must match in capitals and small letters.</source>
        <translation>Prüfen Sie Benutzername, Domäne und Passwort unter Optionen, Benutzerdaten; beim Passwort zählt die Groß- und Kleinschreibung.</translation>
    </message>
    <message>
        <source>Your account may not dial in. Ask your provider&apos;s support to allow it.</source>
        <translation>Ihr Zugang darf sich nicht einwählen. Bitten Sie den Kundendienst Ihres Anbieters, es freizuschalten.</translation>
    </message>
    <message>
        <source>The modem does not answer. Check that it is plugged in and switched on, or choose another device (Options, Device).</source>
        <translation>Das Modem antwortet nicht. Prüfen Sie, ob es angeschlossen und eingeschaltet ist, oder wählen Sie ein anderes Gerät (Optionen, Gerät).</translation>
    </message>
    <message>
        <source>The modem gave an answer the dialer does not understand. Switch the modem off and on, or choose another device (Options, Device).</source>
        <translation>Das Modem hat unverständlich geantwortet. Schalten Sie es aus und wieder ein oder wählen Sie ein anderes Gerät (Optionen, Gerät).</translation>
    </message>
    <message>
        <source>The modem is in use by another program, or it is not there. Close the other program, or choose another device (Options, Device).</source>
        <translation>Das Modem wird von einem anderen Programm benutzt oder fehlt. Schließen Sie das andere Programm oder wählen Sie ein anderes Gerät (Optionen, Gerät).</translation>
    </message>
    <message>
        <source>The VPN server did not accept the connection. Try again later; if it keeps happening, ask your provider&apos;s support.</source>
        <translation>Der VPN-Server hat die Verbindung abgelehnt. Versuchen Sie es später noch einmal; wenn es wieder passiert, fragen Sie den Kundendienst Ihres Anbieters.</translation>
    </message>
    <message>
        <source>The access point answered, but the connection could not be set up. Try again, or choose another access point.</source>
        <translation>Der Einwahlpunkt hat geantwortet, aber die Verbindung kam nicht zustande. Versuchen Sie es noch einmal oder wählen Sie einen anderen Einwahlpunkt.</translation>
    </message>
    <message>
        <source>Ras Error %d : %s</source>
        <translation>RAS-Fehler %d : %s</translation>
    </message>
    <message>
        <source>Ras Dial Error %d</source>
        <translation>RAS-Wählfehler %d</translation>
    </message>
    <message>
        <source>Corvane: dialing</source>
        <translation>Corvane: wählt</translation>
    </message>
    <message>
        <source>Corvane: connected</source>
        <translation>Corvane: verbunden</translation>
    </message>
    <message>
        <source>Corvane: disconnected</source>
        <translation>Corvane: getrennt</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain the character |.</source>
        <translation>Ein Lesezeichenname darf das Zeichen | nicht enthalten.</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain a line break.</source>
        <translation>Ein Lesezeichenname darf keinen Zeilenumbruch enthalten.</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id contains the character |.</source>
        <translation>Dieser Einwahlpunkt lässt sich nicht als Lesezeichen speichern: Seine Kennung enthält das Zeichen |.</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id and dial string are too long.</source>
        <translation>Dieser Einwahlpunkt lässt sich nicht als Lesezeichen speichern: Kennung und Wählfolge sind zu lang.</translation>
    </message>
    <message>
        <source>VPN</source>
        <translation>VPN</translation>
    </message>
    <message>
        <source>You must specify the VPN user name.</source>
        <translation>Bitte geben Sie den VPN-Benutzernamen ein.</translation>
    </message>
    <message>
        <source>You must specify the VPN password.</source>
        <translation>Bitte geben Sie das VPN-Passwort ein.</translation>
    </message>
    <message>
        <source>Can not initialize TAPI: %ld</source>
        <translation>Die Telefonie lässt sich nicht starten: %ld</translation>
    </message>
    <message>
        <source>Can not open TAPI line: %ld</source>
        <translation>Die Telefonleitung lässt sich nicht öffnen: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %ld</source>
        <translation>Die Geräteeinstellungen sind nicht lesbar: %ld</translation>
    </message>
    <message>
        <source>Can not create RASEntry : %ld</source>
        <translation>Der Wähleintrag lässt sich nicht anlegen: %ld</translation>
    </message>
    <message>
        <source>Please select a device</source>
        <translation>Bitte wählen Sie ein Gerät</translation>
    </message>
    <message>
        <source>Please select a device to configure.</source>
        <translation>Bitte wählen Sie das Gerät, das Sie einrichten möchten.</translation>
    </message>
    <message>
        <source>Unable to get information about the device.</source>
        <translation>Die Angaben zum Gerät sind nicht lesbar.</translation>
    </message>
    <message>
        <source>Can not initialize TAPI line: %ld</source>
        <translation>Die Telefonleitung lässt sich nicht vorbereiten: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %x</source>
        <translation>Die Geräteeinstellungen sind nicht lesbar: %x</translation>
    </message>
    <message>
        <source>Can not set device RAS entry information: %ld</source>
        <translation>Die Wähleinstellungen des Geräts lassen sich nicht speichern: %ld</translation>
    </message>
    <message>
        <source>Dial Properties</source>
        <translation>Wählregeln</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Dialing from location</source>
        <translation>Ich wähle von hier</translation>
    </message>
    <message>
        <source>Dial prefix:</source>
        <translation>Amtsholung:</translation>
    </message>
    <message>
        <source>Disable call waiting:</source>
        <translation>Anklopfen abschalten:</translation>
    </message>
    <message>
        <source>Dial using:</source>
        <translation>Wählverfahren:</translation>
    </message>
    <message>
        <source>Same location</source>
        <translation>Gleicher Standort</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Land:</translation>
    </message>
    <message>
        <source>Area code:</source>
        <translation>Vorwahl:</translation>
    </message>
    <message>
        <source>Area rule:</source>
        <translation>Vorwahlregel:</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Puls</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Dial area code</source>
        <translation>Mit Vorwahl wählen</translation>
    </message>
    <message>
        <source>Dial 1 + area code</source>
        <translation>1 + Vorwahl wählen</translation>
    </message>
    <message>
        <source>Unable to open country file</source>
        <translation>Die Länderliste lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>%.1f%% of 1 call connected</source>
        <translation>%.1f%% von 1 Anruf verbunden</translation>
    </message>
    <message>
        <source>%.1f%% of %u calls connected</source>
        <translation>%.1f%% von %u Anrufen verbunden</translation>
    </message>
    <message>
        <source>, in %.0f s (median)</source>
        <translation>, in %.0f s (Median)</translation>
    </message>
    <message>
        <source>ERROR: Allocation failed for Line Devices</source>
        <translation>FEHLER: Kein Speicher für die Leitungsgeräte</translation>
    </message>
    <message>
        <source>ERROR: Could not get device properties</source>
        <translation>FEHLER: Die Geräteeigenschaften sind nicht lesbar</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (SetLocation)</source>
        <translation>FEHLER: Keine Wählregeln für die Landeskennung %d (SetLocation)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (DomesticCall)</source>
        <translation>FEHLER: Keine Wählregeln für die Landeskennung %d (DomesticCall)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get country TAPI code for %s (Translate)</source>
        <translation>FEHLER: Keine Landeskennung für %s (Translate)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (Translate)</source>
        <translation>FEHLER: Keine Wählregeln für die Landeskennung %d (Translate)</translation>
    </message>
    <message>
        <source>POP database is empty; Please sync the phonebook.</source>
        <translation>Das Telefonbuch ist leer; bitte gleichen Sie es ab.</translation>
    </message>
    <message>
        <source>No device is provisioned at %s. Provision it with &quot;corvane-ctl device init %s&quot;.</source>
        <translation>Unter %s ist kein Gerät eingerichtet. Richten Sie es mit „corvane-ctl device init %s“ ein.</translation>
    </message>
    <message>
        <source>POP database is empty, and the customer profile names no phonebook address (PhonebookURL1) to sync it from. Provision the device with &quot;corvane-ctl device init %s --force&quot;.</source>
        <translation>Das Einwahlverzeichnis ist leer, und das Kundenprofil nennt keine Adresse (PhonebookURL1), von der es abgeglichen werden könnte. Richten Sie das Gerät mit „corvane-ctl device init %s --force“ neu ein.</translation>
    </message>
    <message>
        <source>ERROR: Unable to read the mobile operators (%s)</source>
        <translation>FEHLER: Die Mobilfunkbetreiber sind nicht lesbar (%s)</translation>
    </message>
    <message>
        <source>Mobile data line</source>
        <translation>Mobilfunk-Datenleitung</translation>
    </message>
    <message>
        <source>Telephone line</source>
        <translation>Telefonleitung</translation>
    </message>
    <message>
        <source>Roaming</source>
        <translation>Roaming</translation>
    </message>
    <message>
        <source>Roaming on %s</source>
        <translation>Roaming bei %s</translation>
    </message>
    <message>
        <source>%d dBm</source>
        <translation>%d dBm</translation>
    </message>
    <message>
        <source>The SIM asks for its PIN. Enter the PIN under Options, User Info, and connect again.</source>
        <translation>Die SIM-Karte verlangt ihre PIN. Geben Sie die PIN unter Optionen, Benutzerdaten ein und verbinden Sie erneut.</translation>
    </message>
    <message>
        <source>The SIM refused the PIN. Enter the right PIN under Options, User Info; after three wrong PINs the SIM asks for its PUK.</source>
        <translation>Die SIM-Karte hat die PIN abgelehnt. Geben Sie unter Optionen, Benutzerdaten die richtige PIN ein; nach drei falschen PINs verlangt die SIM-Karte ihre PUK.</translation>
    </message>
    <message>
        <source>The SIM is locked and asks for its PUK. Unlock it with the PUK from your mobile operator (in a phone, for example), then connect again.</source>
        <translation>Die SIM-Karte ist gesperrt und verlangt ihre PUK. Entsperren Sie sie mit der PUK Ihres Mobilfunkanbieters (zum Beispiel in einem Telefon) und verbinden Sie dann erneut.</translation>
    </message>
    <message>
        <source>The SIM is missing or not ready. Check that it sits the right way in the modem, wait a moment, and connect again.</source>
        <translation>Die SIM-Karte fehlt oder ist nicht bereit. Prüfen Sie, ob sie richtig herum im Modem steckt, warten Sie einen Moment und verbinden Sie erneut.</translation>
    </message>
    <message>
        <source>The mobile network refused this SIM. Ask your mobile operator whether the SIM is active and may be used in this country.</source>
        <translation>Das Mobilfunknetz hat diese SIM-Karte abgewiesen. Fragen Sie Ihren Mobilfunkanbieter, ob die SIM-Karte freigeschaltet ist und in diesem Land genutzt werden darf.</translation>
    </message>
    <message>
        <source>The modem is not on a mobile network. Check that there is coverage here, or move to another place, and connect again.</source>
        <translation>Das Modem ist in keinem Mobilfunknetz angemeldet. Prüfen Sie, ob es hier Empfang gibt, oder wechseln Sie den Ort, und verbinden Sie erneut.</translation>
    </message>
    <message>
        <source>The modem found no mobile network it may use within a minute. Move to a place with better coverage, or try again later.</source>
        <translation>Das Modem hat innerhalb einer Minute kein Mobilfunknetz gefunden, das es nutzen darf. Gehen Sie an einen Ort mit besserem Empfang, oder versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The modem is on another operator&apos;s network (roaming), and roaming is not allowed. Roaming may cost extra; to connect anyway, allow it under Options, Connection.</source>
        <translation>Das Modem ist im Netz eines anderen Anbieters angemeldet (Roaming), und Roaming ist nicht erlaubt. Roaming kann zusätzlich kosten; um dennoch zu verbinden, erlauben Sie es unter Optionen, Verbindung.</translation>
    </message>
    <message>
        <source>The SIM PIN must be 4 to 8 digits.</source>
        <translation>Die PIN der SIM-Karte muss aus 4 bis 8 Ziffern bestehen.</translation>
    </message>
</context>
<context>
    <name>corvane::CAboutDlg</name>
    <message>
        <source>Dial-up roaming for travellers</source>
        <translation>Einwahl unterwegs, in aller Welt</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>On the emulated handheld: every call is simulated.</source>
        <translation>Auf dem emulierten Handheld: Jeder Anruf wird nur simuliert.</translation>
    </message>
</context>
<context>
    <name>corvane::CAddBookmarkDlg</name>
    <message>
        <source>Add Bookmark</source>
        <translation>Lesezeichen hinzufügen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>Wählfolge</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
</context>
<context>
    <name>corvane::CBookmarksDlg</name>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>&amp;Ändern</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Delete the bookmark &quot;%1&quot;?</source>
        <translation>Lesezeichen „%1“ löschen?</translation>
    </message>
    <message>
        <source>Delete the %1 selected bookmarks?</source>
        <translation>Die %1 ausgewählten Lesezeichen löschen?</translation>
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
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionOptionsDlg</name>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Redial</source>
        <translation>Wahlwiederholung</translation>
    </message>
    <message>
        <source>Redial attempts:</source>
        <translation>Wiederholungen:</translation>
    </message>
    <message>
        <source>Pause between attempts:</source>
        <translation>Pause zwischen den Versuchen:</translation>
    </message>
    <message>
        <source>Dial timeout:</source>
        <translation>Höchstdauer beim Wählen:</translation>
    </message>
    <message>
        <source>Idle line</source>
        <translation>Ungenutzte Leitung</translation>
    </message>
    <message>
        <source>Idle time:</source>
        <translation>Leerlaufzeit:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;SmartRedial: dial again when a call fails</source>
        <translation>&amp;SmartRedial: bei Fehlschlag erneut wählen</translation>
    </message>
    <message>
        <source>&amp;Reconnect when the line drops</source>
        <translation>Neu &amp;verbinden, wenn die Leitung abbricht</translation>
    </message>
    <message>
        <source>&amp;Hang up when the line is idle</source>
        <translation>&amp;Auflegen, wenn die Leitung ungenutzt ist</translation>
    </message>
    <message>
        <source>Redial &amp;attempts:</source>
        <translation>&amp;Wiederholungen:</translation>
    </message>
    <message>
        <source>&amp;Pause between attempts:</source>
        <translation>&amp;Pause zwischen den Versuchen:</translation>
    </message>
    <message>
        <source>Dial &amp;timeout:</source>
        <translation>&amp;Höchstdauer beim Wählen:</translation>
    </message>
    <message>
        <source>Idle ti&amp;me:</source>
        <translation>&amp;Leerlaufzeit:</translation>
    </message>
    <message>
        <source>Allow r&amp;oaming</source>
        <translation>R&amp;oaming erlauben</translation>
    </message>
    <message>
        <source>A mobile line may dial while registered on another operator&apos;s network.</source>
        <translation>Eine Mobilfunkleitung darf auch im Netz eines anderen Anbieters wählen.</translation>
    </message>
    <message>
        <source>Mobile line</source>
        <translation>Mobilfunkleitung</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionStatusDlg</name>
    <message>
        <source>Connection Status</source>
        <translation>Verbindungsstatus</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Wird vorbereitet...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The call&apos;s progress</source>
        <translation>Verlauf des Anrufs</translation>
    </message>
    <message>
        <source>The call&apos;s status</source>
        <translation>Status des Anrufs</translation>
    </message>
    <message>
        <source>The attempt of a redialling call</source>
        <translation>Versuch der Wahlwiederholung</translation>
    </message>
    <message>
        <source>The connection&apos;s traffic</source>
        <translation>Datenverkehr der Verbindung</translation>
    </message>
    <message>
        <source>Why the connection ended</source>
        <translation>Warum die Verbindung endete</translation>
    </message>
    <message>
        <source>Dial &amp;Another</source>
        <translation>&amp;Andere wählen</translation>
    </message>
    <message>
        <source>Emulated handheld: a simulated call.</source>
        <translation>Emuliertes Handheld: ein simulierter Anruf.</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>Signal: not known</source>
        <translation>Signal: unbekannt</translation>
    </message>
    <message>
        <source>Signal: %1 of %2 bars</source>
        <translation>Signal: %1 von %2 Balken</translation>
    </message>
    <message>
        <source>The mobile network</source>
        <translation>Das Mobilfunknetz</translation>
    </message>
    <message>
        <source>The mobile signal</source>
        <translation>Die Signalstärke</translation>
    </message>
</context>
<context>
    <name>corvane::CCorvaneView</name>
    <message>
        <source>Location</source>
        <translation>Standort</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Land:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Region:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Stadt:</translation>
    </message>
    <message>
        <source>Area Code:</source>
        <translation>Vorwahl:</translation>
    </message>
    <message>
        <source>&amp;Country:</source>
        <translation>La&amp;nd:</translation>
    </message>
    <message>
        <source>&amp;State:</source>
        <translation>&amp;Region:</translation>
    </message>
    <message>
        <source>Ci&amp;ty:</source>
        <translation>&amp;Stadt:</translation>
    </message>
    <message>
        <source>&amp;Area Code:</source>
        <translation>&amp;Vorwahl:</translation>
    </message>
    <message>
        <source>Digits only; the list shows the access points of this area code</source>
        <translation>Nur Ziffern; die Liste zeigt die Einwahlpunkte dieser Vorwahl</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>Leer&amp;en</translation>
    </message>
    <message>
        <source>Empties the area code and lists every access point</source>
        <translation>Leert die Vorwahl und listet alle Einwahlpunkte</translation>
    </message>
    <message>
        <source>Location picture</source>
        <translation>Ortsbild</translation>
    </message>
    <message>
        <source>A globe: the chosen location</source>
        <translation>Ein Globus: der gewählte Ort</translation>
    </message>
    <message>
        <source>Access points</source>
        <translation>Einwahlpunkte</translation>
    </message>
    <message>
        <source>The access points of the chosen location; Connect dials the selected ones</source>
        <translation>Die Einwahlpunkte des gewählten Orts; Verbinden wählt die markierten</translation>
    </message>
    <message>
        <source> &amp;Dial Properties...</source>
        <translation> &amp;Wählregeln...</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>Wählfolge</translation>
    </message>
    <message>
        <source>The number Connect dials for the selected access point</source>
        <translation>Die Nummer, die Verbinden für den markierten Einwahlpunkt wählt</translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation>Verbin&amp;den</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Plan:</source>
        <translation>Ta&amp;rif:</translation>
    </message>
    <message>
        <source>Operator:</source>
        <translation>Betreiber:</translation>
    </message>
    <message>
        <source>Plan:</source>
        <translation>Tarif:</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Tarif</translation>
    </message>
    <message>
        <source>APN</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>The plans of the chosen operator; Connect dials the selected ones</source>
        <translation>Die Tarife des gewählten Betreibers; Verbinden wählt die markierten</translation>
    </message>
    <message>
        <source>Op&amp;erator:</source>
        <translation>Be&amp;treiber:</translation>
    </message>
</context>
<context>
    <name>corvane::CDeviceSelectDlg</name>
    <message>
        <source>Device Selection</source>
        <translation>Geräteauswahl</translation>
    </message>
    <message>
        <source>Select a device</source>
        <translation>Wählen Sie ein Gerät</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Select a device</source>
        <translation>&amp;Wählen Sie ein Gerät</translation>
    </message>
    <message>
        <source>C&amp;onfigure...</source>
        <translation>&amp;Einrichten...</translation>
    </message>
    <message>
        <source>Kind of line</source>
        <translation>Art der Leitung</translation>
    </message>
</context>
<context>
    <name>corvane::CDialPropertiesDlg</name>
    <message>
        <source>Sa&amp;me location</source>
        <translation>&amp;Gleicher Standort</translation>
    </message>
    <message>
        <source>Dial &amp;prefix:</source>
        <translation>&amp;Amtsholung:</translation>
    </message>
    <message>
        <source>Disable call &amp;waiting:</source>
        <translation>A&amp;nklopfen abschalten:</translation>
    </message>
    <message>
        <source>Dial &amp;using:</source>
        <translation>&amp;Wählverfahren:</translation>
    </message>
    <message>
        <source>C&amp;ountry:</source>
        <translation>&amp;Land:</translation>
    </message>
    <message>
        <source>&amp;Area code:</source>
        <translation>&amp;Vorwahl:</translation>
    </message>
    <message>
        <source>Area &amp;rule:</source>
        <translation>Vorwahl&amp;regel:</translation>
    </message>
</context>
<context>
    <name>corvane::CLogin</name>
    <message>
        <source>User name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Domain:</source>
        <translation>Domäne:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>nT Domain</source>
        <translation>NT-Domäne</translation>
    </message>
    <message>
        <source>Sa&amp;ve password</source>
        <translation>Passwort &amp;speichern</translation>
    </message>
    <message>
        <source>n&amp;T Domain</source>
        <translation>&amp;NT-Domäne</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Domain:</source>
        <translation>&amp;Domäne:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>SIM PIN:</source>
        <translation>SIM-PIN:</translation>
    </message>
    <message>
        <source>SIM P&amp;IN:</source>
        <translation>SIM-P&amp;IN:</translation>
    </message>
</context>
<context>
    <name>corvane::CMainFrame</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Gerät</translation>
    </message>
    <message>
        <source>&amp;User Info</source>
        <translation>Benutzer&amp;daten</translation>
    </message>
    <message>
        <source>&amp;Connection...</source>
        <translation>&amp;Verbindung...</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>&amp;Lesezeichen</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>&amp;Auswählen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Info</translation>
    </message>
</context>
<context>
    <name>corvane::CVpnLogin</name>
    <message>
        <source>VPN user name:</source>
        <translation>VPN-Benutzername:</translation>
    </message>
    <message>
        <source>VPN password:</source>
        <translation>VPN-Passwort:</translation>
    </message>
    <message>
        <source>VPN domain:</source>
        <translation>VPN-Domäne:</translation>
    </message>
    <message>
        <source>VPN &amp;domain:</source>
        <translation>VPN-&amp;Domäne:</translation>
    </message>
    <message>
        <source>VPN &amp;user name:</source>
        <translation>VPN-&amp;Benutzername:</translation>
    </message>
    <message>
        <source>VPN &amp;password:</source>
        <translation>VPN-&amp;Passwort:</translation>
    </message>
</context>
<context>
    <name>corvane::ConnectionTrayIcon</name>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>corvane::LineConfigDialog</name>
    <message>
        <source>Baud rate:</source>
        <translation>Geschwindigkeit (Baud):</translation>
    </message>
    <message>
        <source>Flow control:</source>
        <translation>Flusssteuerung:</translation>
    </message>
    <message>
        <source>Extra settings:</source>
        <translation>Weitere Einstellungen:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Baud rate:</source>
        <translation>&amp;Geschwindigkeit (Baud):</translation>
    </message>
    <message>
        <source>&amp;Flow control:</source>
        <translation>&amp;Flusssteuerung:</translation>
    </message>
    <message>
        <source>&amp;Extra settings:</source>
        <translation>&amp;Weitere Einstellungen:</translation>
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
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
</TS>
