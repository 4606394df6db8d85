<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>corvane</name>
    <message>
        <source>City</source>
        <translation>都市</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>電話番号</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Dial String</source>
        <translation>ダイヤル文字列</translation>
    </message>
    <message>
        <source>Duplicate bookmark.</source>
        <translation>同じブックマークがすでにあります。</translation>
    </message>
    <message>
        <source>Do you want to replace the bookmark?</source>
        <translation>ブックマークを置き換えますか?</translation>
    </message>
    <message>
        <source>Authenticating username/password ...</source>
        <translation>ユーザー名とパスワードを確認しています ...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>接続しています...</translation>
    </message>
    <message>
        <source>Dialing %s %s...(%u seconds)</source>
        <translation>%s %s に発信中...(%u 秒)</translation>
    </message>
    <message>
        <source>Establishing VPN connection...</source>
        <translation>VPN に接続しています...</translation>
    </message>
    <message>
        <source>Connected to %s %s</source>
        <translation>%s %s に接続しました</translation>
    </message>
    <message>
        <source>The connection was terminated.</source>
        <translation>接続が切れました。</translation>
    </message>
    <message>
        <source>User Info</source>
        <translation>ユーザー情報</translation>
    </message>
    <message>
        <source>Unable to connect to the specified numbers.</source>
        <translation>選んだ番号のどれにも接続できませんでした。</translation>
    </message>
    <message>
        <source>Access denied because your username/password is invalid.  Please confirm your username/password was input correctly.&quot;</source>
        <translation>アクセスが拒否されました。ユーザー名またはパスワードが正しくありません。入力し直してください。</translation>
    </message>
    <message>
        <source>Authenticating VPN username/password...</source>
        <translation>VPN のユーザー名とパスワードを確認しています...</translation>
    </message>
    <message>
        <source>Your connection was ended because it was idle.</source>
        <translation>使われていなかったため、接続を切りました。</translation>
    </message>
    <message>
        <source>You must specify the user name.</source>
        <translation>ユーザー名を入力してください。</translation>
    </message>
    <message>
        <source>You must specify the domain.</source>
        <translation>ドメインを入力してください。</translation>
    </message>
    <message>
        <source>You must specify the password.</source>
        <translation>パスワードを入力してください。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Duration: %s</source>
        <translation>接続時間: %s</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>切断</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Sent: %s  Received: %s</source>
        <translation>送信: %s  受信: %s</translation>
    </message>
    <message>
        <source>  Rate: %s/s</source>
        <translation>  速度: %s/s</translation>
    </message>
    <message>
        <source>ERROR: Unable to create phonebook entry %d</source>
        <translation>エラー: 電話帳のエントリを作成できません (%d)</translation>
    </message>
    <message>
        <source>Can not set dial entry params: %ld</source>
        <translation>発信の設定ができません: %ld</translation>
    </message>
    <message>
        <source>Reconnecting in %d seconds: attempt %d of %d, %s</source>
        <translation>%d 秒後に再接続: %d / %d 回目、%s</translation>
    </message>
    <message>
        <source>Next attempt in %d seconds: attempt %d of %d, %s</source>
        <translation>%d 秒後にかけ直し: %d / %d 回目、%s</translation>
    </message>
    <message>
        <source>Reconnecting: attempt %d of %d, %s</source>
        <translation>再接続中: %d / %d 回目、%s</translation>
    </message>
    <message>
        <source>Attempt %d of %d, %s</source>
        <translation>%d / %d 回目、%s</translation>
    </message>
    <message>
        <source>Opening port</source>
        <translation>ポートを開いています</translation>
    </message>
    <message>
        <source>Port opened</source>
        <translation>ポートを開きました</translation>
    </message>
    <message>
        <source>Connecting device</source>
        <translation>デバイスを接続しています</translation>
    </message>
    <message>
        <source>Dialing %s...
 %s...
(%s seconds...)</source>
        <translation>%s に発信中...
 %s...
(%s 秒...)</translation>
    </message>
    <message>
        <source>The connection was idle for 1 minute and was ended.</source>
        <translation>1 分間使われていなかったため、接続を切りました。</translation>
    </message>
    <message>
        <source>The connection was idle for %d minutes and was ended.</source>
        <translation>%d 分間使われていなかったため、接続を切りました。</translation>
    </message>
    <message>
        <source>Do you really want to disconnect?</source>
        <translation>本当に切断しますか?</translation>
    </message>
    <message>
        <source>Connection limit of %d minutes exceeded.</source>
        <translation>接続時間の上限 (%d 分) を超えました。</translation>
    </message>
    <message>
        <source>%s - %s</source>
        <translation>%s - %s</translation>
    </message>
    <message>
        <source>Can not get device information</source>
        <translation>デバイスの情報を取得できません</translation>
    </message>
    <message>
        <source>Can not get line information : %ld</source>
        <translation>回線の情報を取得できません: %ld</translation>
    </message>
    <message>
        <source>Can not open line : %ld</source>
        <translation>回線を開けません: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration infomration : %ld</source>
        <translation>デバイスの設定を取得できません: %ld</translation>
    </message>
    <message>
        <source>Script &quot;%s&quot; not used: it must be a file of %s</source>
        <translation>スクリプト「%s」は使いません: %s のファイルである必要があります</translation>
    </message>
    <message>
        <source>The line is busy. Try again later, or choose another access point.</source>
        <translation>話し中です。しばらくしてからかけ直すか、別のアクセスポイントを選んでください。</translation>
    </message>
    <message>
        <source>Nobody answered at the access point. Try again later, or choose another access point.</source>
        <translation>アクセスポイントが応答しません。しばらくしてからかけ直すか、別のアクセスポイントを選んでください。</translation>
    </message>
    <message>
        <source>The call was answered, but no modem answered it. Try again, or choose another access point.</source>
        <translation>電話はつながりましたが、モデムが応答しません。かけ直すか、別のアクセスポイントを選んでください。</translation>
    </message>
    <message>
        <source>There is no dial tone. Check that the phone cable is plugged in, and whether this line needs a prefix for an outside line (Dial Properties).</source>
        <translation>発信音がありません。電話ケーブルがつながっているか、外線発信の番号が必要な回線か確かめてください (ダイヤルの設定)。</translation>
    </message>
    <message>
        <source>Check the user name, the domain and the password under Options, User Info; the password must match in capitals and small letters.</source>
        <translation>設定の「ユーザー情報」で、ユーザー名、ドメイン、パスワードを確かめてください。パスワードは大文字と小文字を区別します。</translation>
    </message>
    <message>
        <source>Your account may not dial in. Ask your provider&apos;s support to allow it.</source>
        <translation>このアカウントはダイヤルアップ接続が許可されていません。プロバイダーのサポートに許可を依頼してください。</translation>
    </message>
    <message>
        <source>The modem does not answer. Check that it is plugged in and switched on, or choose another device (Options, Device).</source>
        <translation>モデムが応答しません。接続されて電源が入っているか確かめるか、別のデバイスを選んでください (設定、デバイス)。</translation>
    </message>
    <message>
        <source>The modem gave an answer the dialer does not understand. Switch the modem off and on, or choose another device (Options, Device).</source>
        <translation>モデムの応答を理解できません。モデムの電源を入れ直すか、別のデバイスを選んでください (設定、デバイス)。</translation>
    </message>
    <message>
        <source>The modem is in use by another program, or it is not there. Close the other program, or choose another device (Options, Device).</source>
        <translation>モデムが別のプログラムで使われているか、見つかりません。そのプログラムを閉じるか、別のデバイスを選んでください (設定、デバイス)。</translation>
    </message>
    <message>
        <source>The VPN server did not accept the connection. Try again later; if it keeps happening, ask your provider&apos;s support.</source>
        <translation>VPN サーバーが接続を受け付けませんでした。しばらくしてからやり直し、続くようならプロバイダーのサポートに問い合わせてください。</translation>
    </message>
    <message>
        <source>The access point answered, but the connection could not be set up. Try again, or choose another access point.</source>
        <translation>アクセスポイントは応答しましたが、接続を確立できませんでした。かけ直すか、別のアクセスポイントを選んでください。</translation>
    </message>
    <message>
        <source>Ras Error %d : %s</source>
        <translation>RAS エラー %d : %s</translation>
    </message>
    <message>
        <source>Ras Dial Error %d</source>
        <translation>RAS 発信エラー %d</translation>
    </message>
    <message>
        <source>Corvane: dialing</source>
        <translation>Corvane: 発信中</translation>
    </message>
    <message>
        <source>Corvane: connected</source>
        <translation>Corvane: 接続中</translation>
    </message>
    <message>
        <source>Corvane: disconnected</source>
        <translation>Corvane: 未接続</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain the character |.</source>
        <translation>ブックマーク名に | は使えません。</translation>
    </message>
    <message>
        <source>A bookmark name cannot contain a line break.</source>
        <translation>ブックマーク名に改行は使えません。</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id contains the character |.</source>
        <translation>このアクセスポイントはブックマークできません: ID に | が含まれています。</translation>
    </message>
    <message>
        <source>This access point cannot be bookmarked: its id and dial string are too long.</source>
        <translation>このアクセスポイントはブックマークできません: ID とダイヤル文字列が長すぎます。</translation>
    </message>
    <message>
        <source>VPN</source>
        <translation>VPN</translation>
    </message>
    <message>
        <source>You must specify the VPN user name.</source>
        <translation>VPN のユーザー名を入力してください。</translation>
    </message>
    <message>
        <source>You must specify the VPN password.</source>
        <translation>VPN のパスワードを入力してください。</translation>
    </message>
    <message>
        <source>Can not initialize TAPI: %ld</source>
        <translation>電話機能を開始できません: %ld</translation>
    </message>
    <message>
        <source>Can not open TAPI line: %ld</source>
        <translation>電話回線を開けません: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %ld</source>
        <translation>デバイスの設定を取得できません: %ld</translation>
    </message>
    <message>
        <source>Can not create RASEntry : %ld</source>
        <translation>発信エントリを作成できません: %ld</translation>
    </message>
    <message>
        <source>Please select a device</source>
        <translation>デバイスを選んでください</translation>
    </message>
    <message>
        <source>Please select a device to configure.</source>
        <translation>設定するデバイスを選んでください。</translation>
    </message>
    <message>
        <source>Unable to get information about the device.</source>
        <translation>デバイスの情報を取得できません。</translation>
    </message>
    <message>
        <source>Can not initialize TAPI line: %ld</source>
        <translation>電話回線を準備できません: %ld</translation>
    </message>
    <message>
        <source>Can not get device configuration information : %x</source>
        <translation>デバイスの設定を取得できません: %x</translation>
    </message>
    <message>
        <source>Can not set device RAS entry information: %ld</source>
        <translation>デバイスの発信設定を保存できません: %ld</translation>
    </message>
    <message>
        <source>Dial Properties</source>
        <translation>ダイヤルの設定</translation>
    </message>
    <message>
        <source>General</source>
        <translation>全般</translation>
    </message>
    <message>
        <source>Dialing from location</source>
        <translation>発信する場所</translation>
    </message>
    <message>
        <source>Dial prefix:</source>
        <translation>外線発信番号:</translation>
    </message>
    <message>
        <source>Disable call waiting:</source>
        <translation>キャッチホンを無効に:</translation>
    </message>
    <message>
        <source>Dial using:</source>
        <translation>ダイヤル方式:</translation>
    </message>
    <message>
        <source>Same location</source>
        <translation>同じ場所</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>国:</translation>
    </message>
    <message>
        <source>Area code:</source>
        <translation>市外局番:</translation>
    </message>
    <message>
        <source>Area rule:</source>
        <translation>市外局番の規則:</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>トーン</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>パルス</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Dial area code</source>
        <translation>市外局番を付ける</translation>
    </message>
    <message>
        <source>Dial 1 + area code</source>
        <translation>1 + 市外局番を付ける</translation>
    </message>
    <message>
        <source>Unable to open country file</source>
        <translation>国の一覧を開けません</translation>
    </message>
    <message>
        <source>%.1f%% of 1 call connected</source>
        <translation>1 回中 %.1f%% が接続</translation>
    </message>
    <message>
        <source>%.1f%% of %u calls connected</source>
        <translation>%.1f%% (%u 回中) が接続</translation>
    </message>
    <message>
        <source>, in %.0f s (median)</source>
        <translation>、所要 %.0f 秒 (中央値)</translation>
    </message>
    <message>
        <source>ERROR: Allocation failed for Line Devices</source>
        <translation>エラー: 回線デバイス用のメモリを確保できません</translation>
    </message>
    <message>
        <source>ERROR: Could not get device properties</source>
        <translation>エラー: デバイスのプロパティを取得できません</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (SetLocation)</source>
        <translation>エラー: 国コード %d のダイヤル規則がありません (SetLocation)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (DomesticCall)</source>
        <translation>エラー: 国コード %d のダイヤル規則がありません (DomesticCall)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get country TAPI code for %s (Translate)</source>
        <translation>エラー: %s の国コードがありません (Translate)</translation>
    </message>
    <message>
        <source>ERROR: Unable to get dialing rules for TAPI country code %d (Translate)</source>
        <translation>エラー: 国コード %d のダイヤル規則がありません (Translate)</translation>
    </message>
    <message>
        <source>POP database is empty; Please sync the phonebook.</source>
        <translation>アクセスポイントの電話帳が空です。電話帳を同期してください。</translation>
    </message>
    <message>
        <source>No device is provisioned at %s. Provision it with &quot;corvane-ctl device init %s&quot;.</source>
        <translation>%s にはデバイスが設定されていません。「corvane-ctl device init %s」で設定してください。</translation>
    </message>
    <message>
        <source>POP database is empty, and the customer profile names no phonebook address (PhonebookURL1) to sync it from. Provision the device with &quot;corvane-ctl device init %s --force&quot;.</source>
        <translation>アクセスポイントの一覧が空で、顧客プロファイルには同期元のアドレス (PhonebookURL1) がありません。「corvane-ctl device init %s --force」でデバイスを設定し直してください。</translation>
    </message>
    <message>
        <source>ERROR: Unable to read the mobile operators (%s)</source>
        <translation>エラー: 携帯電話事業者を読み込めません (%s)</translation>
    </message>
    <message>
        <source>Mobile data line</source>
        <translation>モバイルデータ回線</translation>
    </message>
    <message>
        <source>Telephone line</source>
        <translation>電話回線</translation>
    </message>
    <message>
        <source>Roaming</source>
        <translation>ローミング中</translation>
    </message>
    <message>
        <source>Roaming on %s</source>
        <translation>%s でローミング中</translation>
    </message>
    <message>
        <source>%d dBm</source>
        <translation>%d dBm</translation>
    </message>
    <message>
        <source>The SIM asks for its PIN. Enter the PIN under Options, User Info, and connect again.</source>
        <translation>SIM が PIN を求めています。設定の「ユーザー情報」で PIN を入力してから、もう一度接続してください。</translation>
    </message>
    <message>
        <source>The SIM refused the PIN. Enter the right PIN under Options, User Info; after three wrong PINs the SIM asks for its PUK.</source>
        <translation>SIM が PIN を受け付けませんでした。設定の「ユーザー情報」で正しい PIN を入力してください。PIN を 3 回間違えると、SIM は PUK を求めます。</translation>
    </message>
    <message>
        <source>The SIM is locked and asks for its PUK. Unlock it with the PUK from your mobile operator (in a phone, for example), then connect again.</source>
        <translation>SIM がロックされ、PUK を求めています。携帯電話会社の PUK で (たとえば電話機で) ロックを解除してから、もう一度接続してください。</translation>
    </message>
    <message>
        <source>The SIM is missing or not ready. Check that it sits the right way in the modem, wait a moment, and connect again.</source>
        <translation>SIM がないか、準備ができていません。SIM がモデムに正しい向きで入っているか確かめ、少し待ってから、もう一度接続してください。</translation>
    </message>
    <message>
        <source>The mobile network refused this SIM. Ask your mobile operator whether the SIM is active and may be used in this country.</source>
        <translation>モバイルネットワークがこの SIM を拒否しました。SIM が有効で、この国で使えるかどうかを携帯電話会社に問い合わせてください。</translation>
    </message>
    <message>
        <source>The modem is not on a mobile network. Check that there is coverage here, or move to another place, and connect again.</source>
        <translation>モデムがモバイルネットワークに登録されていません。ここが圏内か確かめるか、場所を変えてから、もう一度接続してください。</translation>
    </message>
    <message>
        <source>The modem found no mobile network it may use within a minute. Move to a place with better coverage, or try again later.</source>
        <translation>モデムは 1 分以内に使えるモバイルネットワークを見つけられませんでした。電波の良い場所へ移るか、後でもう一度試してください。</translation>
    </message>
    <message>
        <source>The modem is on another operator&apos;s network (roaming), and roaming is not allowed. Roaming may cost extra; to connect anyway, allow it under Options, Connection.</source>
        <translation>モデムは別の携帯電話会社のネットワークにつながっています (ローミング) が、ローミングは許可されていません。ローミングには追加料金がかかることがあります。それでも接続するには、設定の「接続の設定」で許可してください。</translation>
    </message>
    <message>
        <source>The SIM PIN must be 4 to 8 digits.</source>
        <translation>SIM の PIN は 4 桁から 8 桁の数字です。</translation>
    </message>
</context>
<context>
    <name>corvane::CAboutDlg</name>
    <message>
        <source>Dial-up roaming for travellers</source>
        <translation>旅先からのダイヤルアップ接続</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>On the emulated handheld: every call is simulated.</source>
        <translation>エミュレートされた端末では、すべての通話はシミュレーションです。</translation>
    </message>
</context>
<context>
    <name>corvane::CAddBookmarkDlg</name>
    <message>
        <source>Add Bookmark</source>
        <translation>ブックマークに追加</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名前:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>ダイヤル文字列</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>名前(&amp;N):</translation>
    </message>
</context>
<context>
    <name>corvane::CBookmarksDlg</name>
    <message>
        <source>Bookmarks</source>
        <translation>ブックマーク</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>変更(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>接続(&amp;C)</translation>
    </message>
    <message>
        <source>Delete the bookmark &quot;%1&quot;?</source>
        <translation>ブックマーク「%1」を削除しますか?</translation>
    </message>
    <message>
        <source>Delete the %1 selected bookmarks?</source>
        <translation>選択した %1 件のブックマークを削除しますか?</translation>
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
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionOptionsDlg</name>
    <message>
        <source>Connection</source>
        <translation>接続の設定</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source> min</source>
        <translation> 分</translation>
    </message>
    <message>
        <source>Redial</source>
        <translation>かけ直し</translation>
    </message>
    <message>
        <source>Redial attempts:</source>
        <translation>かけ直す回数:</translation>
    </message>
    <message>
        <source>Pause between attempts:</source>
        <translation>次にかけるまでの間隔:</translation>
    </message>
    <message>
        <source>Dial timeout:</source>
        <translation>発信のタイムアウト:</translation>
    </message>
    <message>
        <source>Idle line</source>
        <translation>使われていない回線</translation>
    </message>
    <message>
        <source>Idle time:</source>
        <translation>無通信の時間:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;SmartRedial: dial again when a call fails</source>
        <translation>SmartRedial: 接続に失敗したらかけ直す(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Reconnect when the line drops</source>
        <translation>回線が切れたら再接続する(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Hang up when the line is idle</source>
        <translation>回線が使われていなければ切断する(&amp;H)</translation>
    </message>
    <message>
        <source>Redial &amp;attempts:</source>
        <translation>かけ直す回数(&amp;A):</translation>
    </message>
    <message>
        <source>&amp;Pause between attempts:</source>
        <translation>次にかけるまでの間隔(&amp;P):</translation>
    </message>
    <message>
        <source>Dial &amp;timeout:</source>
        <translation>発信のタイムアウト(&amp;T):</translation>
    </message>
    <message>
        <source>Idle ti&amp;me:</source>
        <translation>無通信の時間(&amp;M):</translation>
    </message>
    <message>
        <source>Allow r&amp;oaming</source>
        <translation>ローミングを許可する(&amp;O)</translation>
    </message>
    <message>
        <source>A mobile line may dial while registered on another operator&apos;s network.</source>
        <translation>モバイル回線が別の携帯電話会社のネットワークからでも発信できるようにします。</translation>
    </message>
    <message>
        <source>Mobile line</source>
        <translation>モバイル回線</translation>
    </message>
</context>
<context>
    <name>corvane::CConnectionStatusDlg</name>
    <message>
        <source>Connection Status</source>
        <translation>接続の状態</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>準備しています...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>The call&apos;s progress</source>
        <translation>通話の進行状況</translation>
    </message>
    <message>
        <source>The call&apos;s status</source>
        <translation>通話の状態</translation>
    </message>
    <message>
        <source>The attempt of a redialling call</source>
        <translation>再ダイヤルの試行</translation>
    </message>
    <message>
        <source>The connection&apos;s traffic</source>
        <translation>接続の通信量</translation>
    </message>
    <message>
        <source>Why the connection ended</source>
        <translation>接続が終了した理由</translation>
    </message>
    <message>
        <source>Dial &amp;Another</source>
        <translation>別の番号へ(&amp;A)</translation>
    </message>
    <message>
        <source>Emulated handheld: a simulated call.</source>
        <translation>エミュレート端末: シミュレーション通話です。</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>切断(&amp;D)</translation>
    </message>
    <message>
        <source>Signal: not known</source>
        <translation>電波: 不明</translation>
    </message>
    <message>
        <source>Signal: %1 of %2 bars</source>
        <translation>電波: %2 本中 %1 本</translation>
    </message>
    <message>
        <source>The mobile network</source>
        <translation>モバイルネットワーク</translation>
    </message>
    <message>
        <source>The mobile signal</source>
        <translation>電波の強さ</translation>
    </message>
</context>
<context>
    <name>corvane::CCorvaneView</name>
    <message>
        <source>Location</source>
        <translation>場所</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>国:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>州/地域:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>都市:</translation>
    </message>
    <message>
        <source>Area Code:</source>
        <translation>市外局番:</translation>
    </message>
    <message>
        <source>&amp;Country:</source>
        <translation>国(&amp;C):</translation>
    </message>
    <message>
        <source>&amp;State:</source>
        <translation>州/地域(&amp;S):</translation>
    </message>
    <message>
        <source>Ci&amp;ty:</source>
        <translation>都市(&amp;T):</translation>
    </message>
    <message>
        <source>&amp;Area Code:</source>
        <translation>局番(&amp;A):</translation>
    </message>
    <message>
        <source>Digits only; the list shows the access points of this area code</source>
        <translation>数字のみ。一覧にはこの市外局番のアクセスポイントが表示されます</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>消去(&amp;L)</translation>
    </message>
    <message>
        <source>Empties the area code and lists every access point</source>
        <translation>市外局番を消去し、すべてのアクセスポイントを表示します</translation>
    </message>
    <message>
        <source>Location picture</source>
        <translation>場所の画像</translation>
    </message>
    <message>
        <source>A globe: the chosen location</source>
        <translation>地球儀: 選んだ場所</translation>
    </message>
    <message>
        <source>Access points</source>
        <translation>アクセスポイント</translation>
    </message>
    <message>
        <source>The access points of the chosen location; Connect dials the selected ones</source>
        <translation>選んだ場所のアクセスポイント。「接続」で選択したものにダイヤルします</translation>
    </message>
    <message>
        <source> &amp;Dial Properties...</source>
        <translation> ダイヤル設定(&amp;D)...</translation>
    </message>
    <message>
        <source>Dial string</source>
        <translation>ダイヤル文字列</translation>
    </message>
    <message>
        <source>The number Connect dials for the selected access point</source>
        <translation>「接続」が選択したアクセスポイントにダイヤルする番号</translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation>接続(&amp;N)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Plan:</source>
        <translation>プラン(&amp;P):</translation>
    </message>
    <message>
        <source>Operator:</source>
        <translation>事業者:</translation>
    </message>
    <message>
        <source>Plan:</source>
        <translation>プラン:</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>プラン</translation>
    </message>
    <message>
        <source>APN</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>The plans of the chosen operator; Connect dials the selected ones</source>
        <translation>選んだ事業者のプラン。「接続」で選択したものにダイヤルします</translation>
    </message>
    <message>
        <source>Op&amp;erator:</source>
        <translation>事業者(&amp;E):</translation>
    </message>
</context>
<context>
    <name>corvane::CDeviceSelectDlg</name>
    <message>
        <source>Device Selection</source>
        <translation>デバイスの選択</translation>
    </message>
    <message>
        <source>Select a device</source>
        <translation>デバイスを選んでください</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Select a device</source>
        <translation>デバイスを選んでください(&amp;S)</translation>
    </message>
    <message>
        <source>C&amp;onfigure...</source>
        <translation>設定(&amp;O)...</translation>
    </message>
    <message>
        <source>Kind of line</source>
        <translation>回線の種類</translation>
    </message>
</context>
<context>
    <name>corvane::CDialPropertiesDlg</name>
    <message>
        <source>Sa&amp;me location</source>
        <translation>同じ場所(&amp;M)</translation>
    </message>
    <message>
        <source>Dial &amp;prefix:</source>
        <translation>外線発信番号(&amp;P):</translation>
    </message>
    <message>
        <source>Disable call &amp;waiting:</source>
        <translation>キャッチホンを無効に(&amp;W):</translation>
    </message>
    <message>
        <source>Dial &amp;using:</source>
        <translation>ダイヤル方式(&amp;U):</translation>
    </message>
    <message>
        <source>C&amp;ountry:</source>
        <translation>国(&amp;O):</translation>
    </message>
    <message>
        <source>&amp;Area code:</source>
        <translation>市外局番(&amp;A):</translation>
    </message>
    <message>
        <source>Area &amp;rule:</source>
        <translation>市外局番の規則(&amp;R):</translation>
    </message>
</context>
<context>
    <name>corvane::CLogin</name>
    <message>
        <source>User name:</source>
        <translation>ユーザー名:</translation>
    </message>
    <message>
        <source>Domain:</source>
        <translation>ドメイン:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>パスワード:</translation>
    </message>
    <message>
        <source>nT Domain</source>
        <translation>NT ドメイン</translation>
    </message>
    <message>
        <source>Sa&amp;ve password</source>
        <translation>パスワードを保存(&amp;V)</translation>
    </message>
    <message>
        <source>n&amp;T Domain</source>
        <translation>NT ドメイン(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>ユーザー名(&amp;U):</translation>
    </message>
    <message>
        <source>&amp;Domain:</source>
        <translation>ドメイン(&amp;D):</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>パスワード(&amp;P):</translation>
    </message>
    <message>
        <source>SIM PIN:</source>
        <translation>SIM の PIN:</translation>
    </message>
    <message>
        <source>SIM P&amp;IN:</source>
        <translation>SIM の PIN(&amp;I):</translation>
    </message>
</context>
<context>
    <name>corvane::CMainFrame</name>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>設定(&amp;O)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>デバイス(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;User Info</source>
        <translation>ユーザー情報(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Connection...</source>
        <translation>接続(&amp;C)...</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>ブックマーク(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>追加(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Select</source>
        <translation>選択(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>バージョン情報(&amp;A)</translation>
    </message>
</context>
<context>
    <name>corvane::CVpnLogin</name>
    <message>
        <source>VPN user name:</source>
        <translation>VPN ユーザー名:</translation>
    </message>
    <message>
        <source>VPN password:</source>
        <translation>VPN パスワード:</translation>
    </message>
    <message>
        <source>VPN domain:</source>
        <translation>VPN ドメイン:</translation>
    </message>
    <message>
        <source>VPN &amp;domain:</source>
        <translation>VPN ドメイン(&amp;D):</translation>
    </message>
    <message>
        <source>VPN &amp;user name:</source>
        <translation>VPN ユーザー名(&amp;U):</translation>
    </message>
    <message>
        <source>VPN &amp;password:</source>
        <translation>VPN パスワード(&amp;P):</translation>
    </message>
</context>
<context>
    <name>corvane::ConnectionTrayIcon</name>
    <message>
        <source>&amp;Connect</source>
        <translation>接続(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>切断(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>表示(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
</context>
<context>
    <name>corvane::LineConfigDialog</name>
    <message>
        <source>Baud rate:</source>
        <translation>通信速度 (ボー):</translation>
    </message>
    <message>
        <source>Flow control:</source>
        <translation>フロー制御:</translation>
    </message>
    <message>
        <source>Extra settings:</source>
        <translation>追加の設定:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Baud rate:</source>
        <translation>通信速度 (ボー)(&amp;B):</translation>
    </message>
    <message>
        <source>&amp;Flow control:</source>
        <translation>フロー制御(&amp;F):</translation>
    </message>
    <message>
        <source>&amp;Extra settings:</source>
        <translation>追加の設定(&amp;E):</translation>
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
        <translation>はい(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>いいえ(&amp;N)</translation>
    </message>
</context>
</TS>
