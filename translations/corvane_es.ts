<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>corvane</name>
    <message>
        <source>City</source>
        <translation>Ciudad</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Número</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Dial String</source>
        <translation>Número marcado</translation>
    </message>
    <message>
        <source>Duplicate bookmark.</source>
        <translation>Este favorito ya existe.</translation>
    </message>
    <message>
        <source>Do you want to replace the bookmark?</source>
        <translation>¿Quiere reemplazar el favorito?</translation>
    </message>
    <message>
        <source>Authenticating username/password ...</source>
        <translation>Comprobando usuario y contraseña ...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <source>Dialing %s %s...(%u seconds)</source>
        <translation>Marcando %s %s...(%u segundos)</translation>
    </message>
    <message>
        <source>Establishing VPN connection...</source>
        <translation>Estableciendo la conexión VPN...</translation>
    </message>
    <message>
        <source>Connected to %s %s</source>
        <translation>Conectado a %s %s</translation>
    </message>
    <message>
        <source>The connection was terminated.</source>
        <translation>La conexión se ha cortado.</translation>
    </message>
    <message>
        <source>User Info</source>
        <translation>Datos de usuario</translation>
    </message>
    <message>
        <source>Unable to connect to the specified numbers.</source>
        <translation>No se pudo conectar con los números elegidos.</translation>
    </message>
    <message>
        <source>Access denied because your username/password is invalid.  Please confirm your username/password was input correctly.&quot;</source>
        <translation>Acceso denegado: el usuario o la contraseña no son válidos. Compruebe que los ha escrito bien.</translation>
    </message>
    <message>
        <source>Authenticating VPN username/password...</source>
        <translation>Comprobando usuario y contraseña de VPN...</translation>
    </message>
    <message>
        <source>Your connection was ended because it was idle.</source>
        <translation>La conexión se ha cortado por inactividad.</translation>
    </message>
    <message>
        <source>You must specify the user name.</source>
        <translation>Escriba el nombre de usuario.</translation>
    </message>
    <message>
        <source>You must specify the domain.</source>
        <translation>Escriba el dominio.</translation>
    </message>
    <message>
        <source>You must specify the password.</source>
        <translation>Escriba la contraseña.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Duration: %s</source>
        <translation>Duración: %s</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Sent: %s  Received: %s</source>
        <translation>Enviado: %s  Recibido: %s</translation>
    </message>
    <message>
        <source>  Rate: %s/s</source>
        <translation>  Velocidad: %s/s</translation>
    </message>
    <message>
        <source>ERROR: Unable to create phonebook entry %d</source>
        <translation>ERROR: no se pudo crear la entrada de la agenda (%d)</translation>
    </message>
    <message>
        <source>Can not set dial entry params: %ld</source>
        <translation>No se pudieron fijar los parámetros de marcado: %ld</translation>
    </message>
    <message>
        <source>Reconnecting in %d seconds: attempt %d of %d, %s</source>
        <translation>Reconexión en %d segundos: intento %d de %d, %s</translation>
    </message>
    <message>
        <source>Next attempt in %d seconds: attempt %d of %d, %s</source>
        <translation>Siguiente intento en %d segundos: intento %d de %d, %s</translation>
    </message>
    <message>
        <source>Reconnecting: attempt %d of %d, %s</source>
        <translation>Reconectando: intento %d de %d, %s</translation>
    </message>
    <message>
        <source>Attempt %d of %d, %s</source>
        <translation>Intento %d de %d, %s</translation>
    </message>
    <message>
        <source>Opening port</source>
        <translation>Abriendo el puerto</translation>
    </message>
    <message>
        <source>Port opened</source>
        <translation>Puerto abierto</translation>
    </message>
    <message>
        <source>Connecting device</source>
        <translation>Conectando el dispositivo</translation>
    </message>
    <message>
        <source>Dialing %s...
 %s...
(%s seconds...)</source>
        <translation>Marcando %s...
 %s...
(%s segundos...)</translation>
    </message>
    <message>
        <source>The connection was idle for 1 minute and was ended.</source>
        <translation>La conexión estuvo inactiva 1 minuto y se ha cortado.</translation>
    </message>
    <message>
        <source>The connection was idle for %d minutes and was ended.</source>
        <translation>La conexión estuvo inactiva %d minutos y se ha cortado.</translation>
    </message>
    <message>
        <source>Do you really want to disconnect?</source>
        <translation>¿Seguro que quiere desconectar?</translation>
    </message>
    <message>
        <source>Connection limit of %d minutes exceeded.</source>
        <translation>Se ha superado el límite de %d minutos.</translation>
    </message>
    <message>
        <source>%s - %s</source>
        <translation>%s - %s</translation>
    </message>
    <message>
        <source>Can not get device information</source>
        <translation>No se puede leer la información del dispositivo</translation>
    </message>
    <message>
        <source>Can not get line information : %ld</source>
        <translation>No se puede leer la información de la línea: %ld</translation>
    </message>
    <message>
        <source>Can not open line : %ld</source>
        <translation>No se puede abrir la línea: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration infomration : %ld</source>
        <translation>No se puede leer la configuración del dispositivo: %ld</translation>
    </message>
    <message>
        <source>Script &quot;%s&quot; not used: it must be a file of %s</source>
        <translation>Script «%s» no usado: debe ser un archivo de %s</translation>
    </message>
    <message>
        <source>The line is busy. Try again later, or choose another access point.</source>
        <translation>La línea está ocupada. Inténtelo más tarde o elija otro punto de acceso.</translation>
    </message>
    <message>
        <source>Nobody answered at the access point. Try again later, or choose another access point.</source>
        <translation>El punto de acceso no contesta. Inténtelo más tarde o elija otro punto de acceso.</translation>
    </message>
    <message>
        <source>The call was answered, but no modem answered it. Try again, or choose another access point.</source>
        <translation>Alguien contestó, pero no un módem. Inténtelo de nuevo o elija otro punto de acceso.</translation>
    </message>
    <message>
        <source>There is no dial tone. Check that the phone cable is plugged in, and whether this line needs a prefix for an outside line (Dial Properties).</source>
        <translation>No hay tono de marcado. Compruebe que el cable del teléfono está conectado y si esta línea necesita un prefijo para llamar al exterior (Marcado).</translation>
    </message>
    <message>
        <source>Check the user name, the domain and the password under Options, User Info; the password must match in capitals and small letters.</source>
        <translation>Compruebe el usuario, el dominio y la contraseña en Opciones, Datos de usuario; la contraseña distingue mayúsculas y minúsculas.</translation>
    </message>
    <message>
        <source>Your account may not dial in. Ask your provider&apos;s support to allow it.</source>
        <translation>Su cuenta no tiene permiso para conectarse por teléfono. Pida al soporte de su proveedor que lo active.</translation>
    </message>
    <message>
        <source>The modem does not answer. Check that it is plugged in and switched on, or choose another device (Options, Device).</source>
        <translation>El módem no responde. Compruebe que está conectado y encendido, o elija otro dispositivo (Opciones, Dispositivo).</translation>
    </message>
    <message>
        <source>The modem gave an answer the dialer does not understand. Switch the modem off and on, or choose another device (Options, Device).</source>
        <translation>El módem dio una respuesta que no se entiende. Apáguelo y vuelva a encenderlo, o elija otro dispositivo (Opciones, Dispositivo).</translation>
    </message>
    <message>
        <source>The modem is in use by another program, or it is not there. Close the other program, or choose another device (Options, Device).</source>
        <translation>Otro programa está usando el módem, o no está conectado. Cierre el otro programa o elija otro dispositivo (Opciones, Dispositivo).</translation>
    </message>
    <message>
        <source>The VPN server did not accept the connection. Try again later; if it keeps happening, ask your provider&apos;s support.</source>
        <translation>El servidor VPN no aceptó la conexión. Inténtelo más tarde; si vuelve a ocurrir, consulte al soporte de su proveedor.</translation>
    </message>
    <message>
        <source>The access point answered, but the connection could not be set up. Try again, or choose another access point.</source>
        <translation>El punto de acceso contestó, pero no se pudo establecer la conexión. Inténtelo de nuevo o elija otro punto de acceso.</translation>
    </message>
    <message>
        <source>Ras Error %d : %s</source>
        <translation>Error de RAS %d : %s</translation>
    </message>
    <message>
        <source>Ras Dial Error %d</source>
        <translation>Error de marcado RAS %d</translation>
    </message>
    <message>
        <source>Corvane: dialing</source>
        <translation>Corvane: marcando</translation>
    </message>
    <message>
        <source>Corvane: connected</source>
        <translation>Corvane: conectado</translation>
    </message>
    <message>
        <source>Corvane: disconnected</source>
        <translation>Corvane: desconectado</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain the character |.</source>
        <translation>El nombre de un favorito no puede contener el carácter |.</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain a line break.</source>
        <translation>El nombre de un favorito no puede contener saltos de línea.</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id contains the character |.</source>
        <translation>Este punto de acceso no se puede guardar como favorito: su identificador contiene el carácter |.</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id and dial string are too long.</source>
        <translation>Este punto de acceso no se puede guardar como favorito: su identificador y su número son demasiado largos.</translation>
    </message>
    <message>
        <source>VPN</source>
        <translation>VPN</translation>
    </message>
    <message>
        <source>You must specify the VPN user name.</source>
        <translation>Escriba el usuario de VPN.</translation>
    </message>
    <message>
        <source>You must specify the VPN password.</source>
        <translation>Escriba la contraseña de VPN.</translation>
    </message>
    <message>
        <source>Can not initialize TAPI: %ld</source>
        <translation>No se puede iniciar la telefonía: %ld</translation>
    </message>
    <message>
        <source>Can not open TAPI line: %ld</source>
        <translation>No se puede abrir la línea telefónica: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %ld</source>
        <translation>No se puede leer la configuración del dispositivo: %ld</translation>
    </message>
    <message>
        <source>Can not create RASEntry : %ld</source>
        <translation>No se puede crear la entrada de marcado: %ld</translation>
    </message>
    <message>
        <source>Please select a device</source>
        <translation>Elija un dispositivo</translation>
    </message>
    <message>
        <source>Please select a device to configure.</source>
        <translation>Elija el dispositivo que quiere configurar.</translation>
    </message>
    <message>
        <source>Unable to get information about the device.</source>
        <translation>No se puede leer la información del dispositivo.</translation>
    </message>
    <message>
        <source>Can not initialize TAPI line: %ld</source>
        <translation>No se puede preparar la línea telefónica: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %x</source>
        <translation>No se puede leer la configuración del dispositivo: %x</translation>
    </message>
    <message>
        <source>Can not set device RAS entry information: %ld</source>
        <translation>No se pueden guardar los ajustes de marcado del dispositivo: %ld</translation>
    </message>
    <message>
        <source>Dial Properties</source>
        <translation>Marcado</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Dialing from location</source>
        <translation>Llamo desde</translation>
    </message>
    <message>
        <source>Dial prefix:</source>
        <translation>Prefijo de salida:</translation>
    </message>
    <message>
        <source>Disable call waiting:</source>
        <translation>Desactivar llamada en espera:</translation>
    </message>
    <message>
        <source>Dial using:</source>
        <translation>Marcar por:</translation>
    </message>
    <message>
        <source>Same location</source>
        <translation>Mismo lugar</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>País:</translation>
    </message>
    <message>
        <source>Area code:</source>
        <translation>Prefijo:</translation>
    </message>
    <message>
        <source>Area rule:</source>
        <translation>Regla del prefijo:</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Tonos</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Pulsos</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Dial area code</source>
        <translation>Marcar el prefijo</translation>
    </message>
    <message>
        <source>Dial 1 + area code</source>
        <translation>Marcar 1 + prefijo</translation>
    </message>
    <message>
        <source>Unable to open country file</source>
        <translation>No se puede abrir la lista de países</translation>
    </message>
    <message>
        <source>%.1f%% of 1 call connected</source>
        <translation>%.1f%% de 1 llamada conectada</translation>
    </message>
    <message>
        <source>%.1f%% of %u calls connected</source>
        <translation>%.1f%% de %u llamadas conectadas</translation>
    </message>
    <message>
        <source>, in %.0f s (median)</source>
        <translation>, en %.0f s (mediana)</translation>
    </message>
    <message>
        <source>ERROR: Allocation failed for Line Devices</source>
        <translation>ERROR: no hay memoria para los dispositivos de línea</translation>
    </message>
    <message>
        <source>ERROR: Could not get device properties</source>
        <translation>ERROR: no se pueden leer las propiedades del dispositivo</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (SetLocation)</source>
        <translation>ERROR: no hay reglas de marcado para el código de país %d (SetLocation)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (DomesticCall)</source>
        <translation>ERROR: no hay reglas de marcado para el código de país %d (DomesticCall)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get country TAPI code for %s (Translate)</source>
        <translation>ERROR: no hay código de país para %s (Translate)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (Translate)</source>
        <translation>ERROR: no hay reglas de marcado para el código de país %d (Translate)</translation>
    </message>
    <message>
        <source>POP database is empty; Please sync the phonebook.</source>
        <translation>La agenda de puntos de acceso está vacía; sincronícela.</translation>
    </message>
    <message>
        <source>No device is provisioned at %s. Provision it with &quot;corvane-ctl device init %s&quot;.</source>
        <translation>No hay ningún dispositivo configurado en %s. Configúrelo con «corvane-ctl device init %s».</translation>
    </message>
    <message>
        <source>POP database is empty, and the customer profile names no phonebook address (PhonebookURL1) to sync it from. Provision the device with &quot;corvane-ctl device init %s --force&quot;.</source>
        <translation>La guía de puntos de acceso está vacía y el perfil del cliente no indica ninguna dirección (PhonebookURL1) desde la que sincronizarla. Vuelva a configurar el dispositivo con «corvane-ctl device init %s --force».</translation>
    </message>
    <message>
        <source>ERROR: Unable to read the mobile operators (%s)</source>
        <translation>ERROR: no se pueden leer los operadores móviles (%s)</translation>
    </message>
    <message>
        <source>Mobile data line</source>
        <translation>Línea de datos móviles</translation>
    </message>
    <message>
        <source>Telephone line</source>
        <translation>Línea telefónica</translation>
    </message>
    <message>
        <source>Roaming</source>
        <translation>Itinerancia</translation>
    </message>
    <message>
        <source>Roaming on %s</source>
        <translation>Itinerancia en %s</translation>
    </message>
    <message>
        <source>%d dBm</source>
        <translation>%d dBm</translation>
    </message>
    <message>
        <source>The SIM asks for its PIN. Enter the PIN under Options, User Info, and connect again.</source>
        <translation>La tarjeta SIM pide su PIN. Escriba el PIN en Opciones, Datos de usuario, y vuelva a conectar.</translation>
    </message>
    <message>
        <source>The SIM refused the PIN. Enter the right PIN under Options, User Info; after three wrong PINs the SIM asks for its PUK.</source>
        <translation>La tarjeta SIM ha rechazado el PIN. Escriba el PIN correcto en Opciones, Datos de usuario; tras tres PIN erróneos, la SIM pide su PUK.</translation>
    </message>
    <message>
        <source>The SIM is locked and asks for its PUK. Unlock it with the PUK from your mobile operator (in a phone, for example), then connect again.</source>
        <translation>La tarjeta SIM está bloqueada y pide su PUK. Desbloquéela con el PUK de su operador móvil (en un teléfono, por ejemplo) y vuelva a conectar.</translation>
    </message>
    <message>
        <source>The SIM is missing or not ready. Check that it sits the right way in the modem, wait a moment, and connect again.</source>
        <translation>Falta la tarjeta SIM o no está lista. Compruebe que está bien colocada en el módem, espere un momento y vuelva a conectar.</translation>
    </message>
    <message>
        <source>The mobile network refused this SIM. Ask your mobile operator whether the SIM is active and may be used in this country.</source>
        <translation>La red móvil ha rechazado esta tarjeta SIM. Pregunte a su operador móvil si la SIM está activa y puede usarse en este país.</translation>
    </message>
    <message>
        <source>The modem is not on a mobile network. Check that there is coverage here, or move to another place, and connect again.</source>
        <translation>El módem no está en ninguna red móvil. Compruebe que hay cobertura aquí, o cambie de lugar, y vuelva a conectar.</translation>
    </message>
    <message>
        <source>The modem found no mobile network it may use within a minute. Move to a place with better coverage, or try again later.</source>
        <translation>El módem no ha encontrado en un minuto ninguna red móvil que pueda usar. Vaya a un lugar con mejor cobertura, o inténtelo más tarde.</translation>
    </message>
    <message>
        <source>The modem is on another operator&apos;s network (roaming), and roaming is not allowed. Roaming may cost extra; to connect anyway, allow it under Options, Connection.</source>
        <translation>El módem está en la red de otro operador (itinerancia) y la itinerancia no está permitida. La itinerancia puede costar más; para conectar de todos modos, permítala en Opciones, Conexión.</translation>
    </message>
    <message>
        <source>The SIM PIN must be 4 to 8 digits.</source>
        <translation>El PIN de la SIM debe tener de 4 a 8 cifras.</translation>
    </message>
</context>
<context>
    <name>corvane::CAboutDlg</name>
    <message>
        <source>Dial-up roaming for travellers</source>
        <translation>Conexión telefónica allá donde viaje</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>On the emulated handheld: every call is simulated.</source>
        <translation>En el dispositivo emulado: todas las llamadas son simuladas.</translation>
    </message>
</context>
<context>
    <name>corvane::CAddBookmarkDlg</name>
    <message>
        <source>Add Bookmark</source>
        <translation>Añadir favorito</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>Número de marcado</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Nombre:</translation>
    </message>
</context>
<context>
    <name>corvane::CBookmarksDlg</name>
    <message>
        <source>Bookmarks</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>Ca&amp;mbiar</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Eliminar</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Conectar</translation>
    </message>
    <message>
        <source>Delete the bookmark &quot;%1&quot;?</source>
        <translation>¿Eliminar el marcador «%1»?</translation>
    </message>
    <message>
        <source>Delete the %1 selected bookmarks?</source>
        <translation>¿Eliminar los %1 marcadores seleccionados?</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectOptDlg</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionOptionsDlg</name>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Redial</source>
        <translation>Rellamada</translation>
    </message>
    <message>
        <source>Redial attempts:</source>
        <translation>Reintentos:</translation>
    </message>
    <message>
        <source>Pause between attempts:</source>
        <translation>Pausa entre intentos:</translation>
    </message>
    <message>
        <source>Dial timeout:</source>
        <translation>Tiempo máximo de marcado:</translation>
    </message>
    <message>
        <source>Idle line</source>
        <translation>Línea inactiva</translation>
    </message>
    <message>
        <source>Idle time:</source>
        <translation>Tiempo inactivo:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;SmartRedial: dial again when a call fails</source>
        <translation>&amp;SmartRedial: volver a marcar si la llamada falla</translation>
    </message>
    <message>
        <source>&amp;Reconnect when the line drops</source>
        <translation>Re&amp;conectar si se corta la línea</translation>
    </message>
    <message>
        <source>&amp;Hang up when the line is idle</source>
        <translation>C&amp;olgar si la línea está inactiva</translation>
    </message>
    <message>
        <source>Redial &amp;attempts:</source>
        <translation>&amp;Reintentos:</translation>
    </message>
    <message>
        <source>&amp;Pause between attempts:</source>
        <translation>&amp;Pausa entre intentos:</translation>
    </message>
    <message>
        <source>Dial &amp;timeout:</source>
        <translation>&amp;Tiempo máximo de marcado:</translation>
    </message>
    <message>
        <source>Idle ti&amp;me:</source>
        <translation>Tiempo &amp;inactivo:</translation>
    </message>
    <message>
        <source>Allow r&amp;oaming</source>
        <translation>Permitir iti&amp;nerancia</translation>
    </message>
    <message>
        <source>A mobile line may dial while registered on another operator&apos;s network.</source>
        <translation>Una línea móvil puede marcar estando en la red de otro operador.</translation>
    </message>
    <message>
        <source>Mobile line</source>
        <translation>Línea móvil</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionStatusDlg</name>
    <message>
        <source>Connection Status</source>
        <translation>Estado de la conexión</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Preparando...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>The call&apos;s progress</source>
        <translation>Progreso de la llamada</translation>
    </message>
    <message>
        <source>The call&apos;s status</source>
        <translation>Estado de la llamada</translation>
    </message>
    <message>
        <source>The attempt of a redialling call</source>
        <translation>Intento de la rellamada</translation>
    </message>
    <message>
        <source>The connection&apos;s traffic</source>
        <translation>Tráfico de la conexión</translation>
    </message>
    <message>
        <source>Why the connection ended</source>
        <translation>Por qué terminó la conexión</translation>
    </message>
    <message>
        <source>Dial &amp;Another</source>
        <translation>&amp;Marcar otro</translation>
    </message>
    <message>
        <source>Emulated handheld: a simulated call.</source>
        <translation>Dispositivo emulado: llamada simulada.</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Desconectar</translation>
    </message>
    <message>
        <source>Signal: not known</source>
        <translation>Señal: desconocida</translation>
    </message>
    <message>
        <source>Signal: %1 of %2 bars</source>
        <translation>Señal: %1 de %2 barras</translation>
    </message>
    <message>
        <source>The mobile network</source>
        <translation>La red móvil</translation>
    </message>
    <message>
        <source>The mobile signal</source>
        <translation>La intensidad de la señal</translation>
    </message>
</context>
<context>
    <name>corvane::CCorvaneView</name>
    <message>
        <source>Location</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>País:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Región:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Ciudad:</translation>
    </message>
    <message>
        <source>Area Code:</source>
        <translation>Prefijo:</translation>
    </message>
    <message>
        <source>&amp;Country:</source>
        <translation>&amp;País:</translation>
    </message>
    <message>
        <source>&amp;State:</source>
        <translation>&amp;Región:</translation>
    </message>
    <message>
        <source>Ci&amp;ty:</source>
        <translation>&amp;Ciudad:</translation>
    </message>
    <message>
        <source>&amp;Area Code:</source>
        <translation>Prefi&amp;jo:</translation>
    </message>
    <message>
        <source>Digits only; the list shows the access points of this area code</source>
        <translation>Solo dígitos; la lista muestra los puntos de acceso de este prefijo</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Borrar</translation>
    </message>
    <message>
        <source>Empties the area code and lists every access point</source>
        <translation>Vacía el prefijo y muestra todos los puntos de acceso</translation>
    </message>
    <message>
        <source>Location picture</source>
        <translation>Imagen del lugar</translation>
    </message>
    <message>
        <source>A globe: the chosen location</source>
        <translation>Un globo: el lugar elegido</translation>
    </message>
    <message>
        <source>Access points</source>
        <translation>Puntos de acceso</translation>
    </message>
    <message>
        <source>The access points of the chosen location; Connect dials the selected ones</source>
        <translation>Los puntos de acceso del lugar elegido; Conectar marca los seleccionados</translation>
    </message>
    <message>
        <source> &amp;Dial Properties...</source>
        <translation> &amp;Marcado...</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>Número de marcado</translation>
    </message>
    <message>
        <source>The number Connect dials for the selected access point</source>
        <translation>El número que Conectar marca para el punto de acceso seleccionado</translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation>Co&amp;nectar</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Plan:</source>
        <translation>P&amp;lan:</translation>
    </message>
    <message>
        <source>Operator:</source>
        <translation>Operador:</translation>
    </message>
    <message>
        <source>Plan:</source>
        <translation>Plan:</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>APN</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>The plans of the chosen operator; Connect dials the selected ones</source>
        <translation>Los planes del operador elegido; Conectar marca los seleccionados</translation>
    </message>
    <message>
        <source>Op&amp;erator:</source>
        <translation>Ope&amp;rador:</translation>
    </message>
</context>
<context>
    <name>corvane::CDeviceSelectDlg</name>
    <message>
        <source>Device Selection</source>
        <translation>Elegir dispositivo</translation>
    </message>
    <message>
        <source>Select a device</source>
        <translation>Elija un dispositivo</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Select a device</source>
        <translation>&amp;Elija un dispositivo</translation>
    </message>
    <message>
        <source>C&amp;onfigure...</source>
        <translation>&amp;Configurar...</translation>
    </message>
    <message>
        <source>Kind of line</source>
        <translation>Tipo de línea</translation>
    </message>
</context>
<context>
    <name>corvane::CDialPropertiesDlg</name>
    <message>
        <source>Sa&amp;me location</source>
        <translation>Mismo l&amp;ugar</translation>
    </message>
    <message>
        <source>Dial &amp;prefix:</source>
        <translation>Prefijo de &amp;salida:</translation>
    </message>
    <message>
        <source>Disable call &amp;waiting:</source>
        <translation>&amp;Desactivar llamada en espera:</translation>
    </message>
    <message>
        <source>Dial &amp;using:</source>
        <translation>&amp;Marcar por:</translation>
    </message>
    <message>
        <source>C&amp;ountry:</source>
        <translation>&amp;País:</translation>
    </message>
    <message>
        <source>&amp;Area code:</source>
        <translation>Pre&amp;fijo:</translation>
    </message>
    <message>
        <source>Area &amp;rule:</source>
        <translation>&amp;Regla del prefijo:</translation>
    </message>
</context>
<context>
    <name>corvane::CLogin</name>
    <message>
        <source>User name:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Domain:</source>
        <translation>Dominio:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>nT Domain</source>
        <translation>Dominio NT</translation>
    </message>
    <message>
        <source>Sa&amp;ve password</source>
        <translation>&amp;Guardar contraseña</translation>
    </message>
    <message>
        <source>n&amp;T Domain</source>
        <translation>&amp;Dominio NT</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Usuario:</translation>
    </message>
    <message>
        <source>&amp;Domain:</source>
        <translation>&amp;Dominio:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Contraseña:</translation>
    </message>
    <message>
        <source>SIM PIN:</source>
        <translation>PIN de la SIM:</translation>
    </message>
    <message>
        <source>SIM P&amp;IN:</source>
        <translation>&amp;PIN de la SIM:</translation>
    </message>
</context>
<context>
    <name>corvane::CMainFrame</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Opciones</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Dispositivo</translation>
    </message>
    <message>
        <source>&amp;User Info</source>
        <translation>Datos de &amp;usuario</translation>
    </message>
    <message>
        <source>&amp;Connection...</source>
        <translation>&amp;Conexión...</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>&amp;Favoritos</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Añadir</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>&amp;Elegir</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Ayuda</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Acerca de</translation>
    </message>
</context>
<context>
    <name>corvane::CVpnLogin</name>
    <message>
        <source>VPN user name:</source>
        <translation>Usuario de VPN:</translation>
    </message>
    <message>
        <source>VPN password:</source>
        <translation>Contraseña de VPN:</translation>
    </message>
    <message>
        <source>VPN domain:</source>
        <translation>Dominio de VPN:</translation>
    </message>
    <message>
        <source>VPN &amp;domain:</source>
        <translation>&amp;Dominio de VPN:</translation>
    </message>
    <message>
        <source>VPN &amp;user name:</source>
        <translation>&amp;Usuario de VPN:</translation>
    </message>
    <message>
        <source>VPN &amp;password:</source>
        <translation>&amp;Contraseña de VPN:</translation>
    </message>
</context>
<context>
    <name>corvane::ConnectionTrayIcon</name>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Conectar</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Desconectar</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Mostrar</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
</context>
<context>
    <name>corvane::LineConfigDialog</name>
    <message>
        <source>Baud rate:</source>
        <translation>Velocidad (baudios):</translation>
    </message>
    <message>
        <source>Flow control:</source>
        <translation>Control de flujo:</translation>
    </message>
    <message>
        <source>Extra settings:</source>
        <translation>Ajustes adicionales:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Baud rate:</source>
        <translation>&amp;Velocidad (baudios):</translation>
    </message>
    <message>
        <source>&amp;Flow control:</source>
        <translation>&amp;Control de flujo:</translation>
    </message>
    <message>
        <source>&amp;Extra settings:</source>
        <translation>&amp;Ajustes adicionales:</translation>
    </message>
</context>
<context>
    <name>corvane::QtMessageBoxService</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
</context>
</TS>
