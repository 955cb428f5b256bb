<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>frmCtl</name>
    <message>
        <source>集中操作盤</source>
        <translation>Control Panel</translation>
    </message>
    <message>
        <source>系統設定</source>
        <translation>Route setting</translation>
    </message>
    <message>
        <source>系　統</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>区間</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>リセット</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>系統</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>キー %1 でも押せます</source>
        <translation>Key %1 presses it too</translation>
    </message>
    <message>
        <source>Enter キーでも押せます（前にある面のリセット）</source>
        <translation>The Enter key presses it too (the reset of the face in front)</translation>
    </message>
    <message>
        <source>表示消去</source>
        <translation>Clear display</translation>
    </message>
    <message>
        <source>データ戻し</source>
        <translation>Step back</translation>
    </message>
    <message>
        <source>データ送り</source>
        <translation>Step next</translation>
    </message>
    <message>
        <source>← または PageUp キーでも押せます</source>
        <translation>The ← or PageUp key presses it too</translation>
    </message>
    <message>
        <source>→ または PageDown キーでも押せます</source>
        <translation>The → or PageDown key presses it too</translation>
    </message>
    <message>
        <source>音合使用不可</source>
        <translation>Voice unavailable</translation>
    </message>
    <message>
        <source>音合使用可</source>
        <translation>Voice available</translation>
    </message>
    <message>
        <source>戻し</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>送り</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>■</source>
        <translation>■</translation>
    </message>
    <message>
        <source>調整</source>
        <translation>Adjust</translation>
    </message>
    <message>
        <source>バックライト</source>
        <translation>Backlight</translation>
    </message>
    <message>
        <source>ｽｸﾛｰﾙ速度</source>
        <translation>Scroll speed</translation>
    </message>
    <message>
        <source>ｽｸﾛｰﾙ間隔</source>
        <translation>Scroll interval</translation>
    </message>
    <message>
        <source>深夜料金</source>
        <translation>Late-night fare</translation>
    </message>
    <message>
        <source>設定...</source>
        <translation>Options...</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>整理券プレビューを開きます</source>
        <translation>Opens the ticket preview</translation>
    </message>
    <message>
        <source>整理券プレビューを隠します</source>
        <translation>Hides the ticket preview</translation>
    </message>
    <message>
        <source>整理券プレビュー</source>
        <translation>Ticket preview</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Tarvelを終了しますか？</source>
        <translation>Quit Tarvel?</translation>
    </message>
    <message>
        <source>Tarvelの終了確認</source>
        <translation>Quit Tarvel</translation>
    </message>
    <message>
        <source>型番：</source>
        <translation>Model: </translation>
    </message>
    <message>
        <source>バージョン：%1.%2.%3</source>
        <translation>Version: %1.%2.%3</translation>
    </message>
    <message>
        <source>配布：Tarvel プロジェクト（MIT ライセンス）</source>
        <translation>Distributed by: the Tarvel project (MIT licence)</translation>
    </message>
    <message>
        <source>開発：Tarvel の開発者たち 2026-%1</source>
        <translation>Developed by: the Tarvel developers 2026-%1</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>放送中: %1 行目「%2」</source>
        <translation>Announcing: line %1 “%2”</translation>
    </message>
    <message>
        <source>最後の放送: %1 行目</source>
        <translation>Last announcement: line %1</translation>
    </message>
</context>
<context>
    <name>frmOption</name>
    <message>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>運賃データと　放送用データ</source>
        <translation>Fare data and announcement data</translation>
    </message>
    <message>
        <source>パネルと整理券番号表示</source>
        <translation>Panel and ticket numbers</translation>
    </message>
    <message>
        <source>デジタル部品と情報用数字</source>
        <translation>Digital parts and info digits</translation>
    </message>
    <message>
        <source>停名の設定</source>
        <translation>Stop names</translation>
    </message>
    <message>
        <source>サウンド</source>
        <translation>Sounds</translation>
    </message>
    <message>
        <source>　　整理券　　　プレビュー</source>
        <translation>Ticket preview</translation>
    </message>
    <message>
        <source>運賃データと放送用データ</source>
        <translation>Fare data and announcement data</translation>
    </message>
    <message>
        <source>サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）</source>
        <translation>Sounds (leave the file name empty for any sound that need not play)</translation>
    </message>
    <message>
        <source>整理券プレビュー</source>
        <translation>Ticket preview</translation>
    </message>
    <message>
        <source>運賃データ(*.hy3)のあるフォルダー：</source>
        <translation>Folder of the fare data (*.hy3):</translation>
    </message>
    <message>
        <source>放送用データ(*****Tp.csv)のあるフォルダー：</source>
        <translation>Folder of the announcement data (*****Tp.csv):</translation>
    </message>
    <message>
        <source>上記運賃データの場所をエクスプローラで開く</source>
        <translation>Open the folder of the fare data above</translation>
    </message>
    <message>
        <source>上記放送用データの場所をエクスプローラで開く</source>
        <translation>Open the folder of the announcement data above</translation>
    </message>
    <message>
        <source>整理券番号自動表示機能を使用</source>
        <translation>Show the ticket numbers automatically</translation>
    </message>
    <message>
        <source>※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。</source>
        <translation>* If the numbers are drawn on your own panel picture, turn the check above off.</translation>
    </message>
    <message>
        <source>整理券番号のバックライトカラー(文字色)</source>
        <translation>Backlight colour of the ticket numbers (text colour)</translation>
    </message>
    <message>
        <source>OFF：</source>
        <translation>OFF:</translation>
    </message>
    <message>
        <source>ON1：</source>
        <translation>ON1:</translation>
    </message>
    <message>
        <source>ON2：</source>
        <translation>ON2:</translation>
    </message>
    <message>
        <source>整理券番号表示設定</source>
        <translation>Ticket number style</translation>
    </message>
    <message>
        <source>数字が1桁の番号は頭に0を付け足す</source>
        <translation>Pad one-digit numbers with a leading 0</translation>
    </message>
    <message>
        <source>本体パネル</source>
        <translation>Board panel</translation>
    </message>
    <message>
        <source>内蔵しているパネルを自動で割り当てる</source>
        <translation>Use the built-in panel automatically</translation>
    </message>
    <message>
        <source>個別に設定する</source>
        <translation>Set each one</translation>
    </message>
    <message>
        <source>バックライトOFF時の画像：</source>
        <translation>Picture with the backlight OFF:</translation>
    </message>
    <message>
        <source>ON1の画像：</source>
        <translation>Picture for ON1:</translation>
    </message>
    <message>
        <source>ON2の画像：</source>
        <translation>Picture for ON2:</translation>
    </message>
    <message>
        <source>内蔵</source>
        <translation>Built-in</translation>
    </message>
    <message>
        <source>ユーザーパネル</source>
        <translation>Own panel</translation>
    </message>
    <message>
        <source>※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、はみ出た部分（右・下）が切り取られます。逆に小さいパネルの場合は左上から表示され、余白部分はグレーになりますのでご注意ください。</source>
        <translation>* Use a panel picture made for the current model. A larger picture is cut at the right and the bottom; a smaller one is shown from the top left and the rest is grey.</translation>
    </message>
    <message>
        <source>デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）</source>
        <translation>Background and text colours of the digital parts (the clock, where there is one, takes them too)</translation>
    </message>
    <message>
        <source>背景色：</source>
        <translation>Background:</translation>
    </message>
    <message>
        <source>未発光時の文字色：</source>
        <translation>Unlit text:</translation>
    </message>
    <message>
        <source>発光時の文字色：</source>
        <translation>Lit text:</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>情報用数字の設定</source>
        <translation>Info digits</translation>
    </message>
    <message>
        <source>コマ目に表示する。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>停留所の順番（区間・個数）を、</source>
        <translation>Show the stop order (section, count) in cell</translation>
    </message>
    <message>
        <source>整理券番号を、</source>
        <translation>Show the ticket number in cell</translation>
    </message>
    <message>
        <source>系統番号を、</source>
        <translation>Show the route number in cell</translation>
    </message>
    <message>
        <source>データの</source>
        <translation>Show column</translation>
    </message>
    <message>
        <source>列目の値を、</source>
        <translation>of the data in cell</translation>
    </message>
    <message>
        <source>0から数える</source>
        <translation>Count from 0</translation>
    </message>
    <message>
        <source>デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。また、これら情報用数字は運賃の表示よりも優先されます。</source>
        <translation>Double-click a digital part to set its digit shift and zero padding. These info digits take precedence over the fares.</translation>
    </message>
    <message>
        <source>文字色：</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>フォントオプション：</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>太字（表示の不具合はサポート対象外）</source>
        <translation>Bold (display faults are not supported)</translation>
    </message>
    <message>
        <source>系統設定時のサウンド：</source>
        <translation>Sound on route setting:</translation>
    </message>
    <message>
        <source>リセット時のサウンド：</source>
        <translation>Sound on reset:</translation>
    </message>
    <message>
        <source>送り・戻し時のサウンド...</source>
        <translation>Step sound...</translation>
    </message>
    <message>
        <source>放送前のサウンド...</source>
        <translation>Pre-announcement sound...</translation>
    </message>
    <message>
        <source>送り・戻し時のサウンド</source>
        <translation>Sound on stepping next or back</translation>
    </message>
    <message>
        <source>放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。</source>
        <translation>Pre-announcement sound: * without the voice announcements the settings below have no effect.</translation>
    </message>
    <message>
        <source>再生方法</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>同期再生(サウンドが完全に再生された後で運賃切り替え)</source>
        <translation>Synchronous (the fares change after the sound has played)</translation>
    </message>
    <message>
        <source>非同期再生(サウンドを再生しながら運賃切り替え)</source>
        <translation>Asynchronous (the fares change while the sound plays)</translation>
    </message>
    <message>
        <source>常に右記のサウンドを鳴らす</source>
        <translation>Always play the sound on the right</translation>
    </message>
    <message>
        <source>運賃データ(*.hy3)の特定の列のデータから判断して、以下の指定したサウンドを鳴らす（指定した列のデータの内容が1～3以外の場合はサウンドは鳴りません）</source>
        <translation>Choose the sound below by a column of the fare data (*.hy3) (no sound plays when the column holds anything but 1 to 3)</translation>
    </message>
    <message>
        <source>運賃データの</source>
        <translation>Column</translation>
    </message>
    <message>
        <source>列目</source>
        <translation> of the fare data</translation>
    </message>
    <message>
        <source>のデータが、</source>
        <translation>holds:</translation>
    </message>
    <message>
        <source>「1」の場合</source>
        <translation>If "1"</translation>
    </message>
    <message>
        <source>「2」の場合</source>
        <translation>If "2"</translation>
    </message>
    <message>
        <source>「3」の場合</source>
        <translation>If "3"</translation>
    </message>
    <message>
        <source>同期再生(サウンドが完全に再生された後で放送開始)</source>
        <translation>Synchronous (the announcement starts after the sound has played)</translation>
    </message>
    <message>
        <source>非同期再生(サウンドを再生しながら放送開始)</source>
        <translation>Asynchronous (the announcement starts while the sound plays)</translation>
    </message>
    <message>
        <source>放送データ(*.Tp.csv)内のフラグから判断して、以下の指定したサウンドを鳴らす（フラグの内容が1～3以外の場合はサウンドは鳴りません）</source>
        <translation>Choose the sound below by the flag in the announcement data (*.Tp.csv) (no sound plays when the flag is anything but 1 to 3)</translation>
    </message>
    <message>
        <source>「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、あらかじめご了承ください。</source>
        <translation>While the pre-announcement sound plays, the stop name may stop scrolling.</translation>
    </message>
    <message>
        <source>整理券プレビュー機能を使用する</source>
        <translation>Use the ticket preview</translation>
    </message>
    <message>
        <source>整理券プラグイン設定</source>
        <translation>Ticket plug-in</translation>
    </message>
    <message>
        <source>整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）：</source>
        <translation>Ticket plug-in (leave it empty when the ticket preview is not used):</translation>
    </message>
    <message>
        <source>上記プラグインのプロパティ：</source>
        <translation>Properties of the plug-in above:</translation>
    </message>
    <message>
        <source>上記プラグインの特記事項：</source>
        <translation>Notes of the plug-in above:</translation>
    </message>
    <message>
        <source>日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）</source>
        <translation>Date (when the ticket plug-in can print dates)</translation>
    </message>
    <message>
        <source>システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）</source>
        <translation>System date (updated with each ticket printed; default)</translation>
    </message>
    <message>
        <source>システムの日付を使用（系統設定した時点の日付を保持）</source>
        <translation>System date (kept from the route setting)</translation>
    </message>
    <message>
        <source>系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を行いません。</source>
        <translation>The date of the route setting is kept: the tickets keep it, even past midnight, until the next route setting.</translation>
    </message>
    <message>
        <source>右記の日付に固定</source>
        <translation>Fixed to the date on the right</translation>
    </message>
    <message>
        <source>日付選択...</source>
        <translation>Choose date...</translation>
    </message>
    <message>
        <source> （既定の表示）</source>
        <translation> (default)</translation>
    </message>
    <message>
        <source>フォルダーを選択してください</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>サウンドの選択</source>
        <translation>Choose a sound</translation>
    </message>
</context>
<context>
    <name>PanelMenu</name>
    <message>
        <source>液晶表示器</source>
        <translation>LCD board</translation>
    </message>
    <message>
        <source>まもなく (M)</source>
        <translation>Approaching (M)</translation>
    </message>
    <message>
        <source>ただいま停車 (T)</source>
        <translation>Now stopping (T)</translation>
    </message>
    <message>
        <source>自動運行...</source>
        <translation>Automatic run...</translation>
    </message>
    <message>
        <source>研修モード...</source>
        <translation>Training mode...</translation>
    </message>
    <message>
        <source>運行を録画...</source>
        <translation>Record a run...</translation>
    </message>
    <message>
        <source>スマートフォンから操作...</source>
        <translation>Control from a smartphone...</translation>
    </message>
    <message>
        <source>撮影用表示</source>
        <translation>Display for filming</translation>
    </message>
    <message>
        <source>GTFSから取り込み...</source>
        <translation>Import from GTFS...</translation>
    </message>
    <message>
        <source>実車に合わせて運行...</source>
        <translation>Follow a real bus...</translation>
    </message>
</context>
<context>
    <name>VersionDialog</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Tarvel</translation>
    </message>
</context>
<context>
    <name>VoiceDialog</name>
    <message>
        <source>音声の調節</source>
        <translation>Voice adjustment</translation>
    </message>
    <message>
        <source>声:</source>
        <translation>Voice:</translation>
    </message>
    <message>
        <source> 倍</source>
        <translation> ×</translation>
    </message>
    <message>
        <source> 半音</source>
        <translation> semitones</translation>
    </message>
    <message>
        <source>話す速さ:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>声の高さ:</source>
        <translation>Pitch:</translation>
    </message>
    <message>
        <source>音量:</source>
        <translation>Volume:</translation>
    </message>
    <message>
        <source>表記</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>読み(かな)</source>
        <translation>Reading (kana)</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>試聴</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>放送を書き出す...</source>
        <translation>Export announcements...</translation>
    </message>
    <message>
        <source>読みの表（読み違える語の読み方）:</source>
        <translation>Readings (how to read words the voice gets wrong):</translation>
    </message>
    <message>
        <source>試聴する文:</source>
        <translation>Sentence to listen to:</translation>
    </message>
</context>
<context>
    <name>GtfsImportDialog</name>
    <message>
        <source>GTFSから取り込み</source>
        <translation>Import from GTFS</translation>
    </message>
    <message>
        <source>運賃表の停留所と運賃は今のものと同じです。</source>
        <translation>The stops and fares of the fare table are the same as now.</translation>
    </message>
    <message>
        <source>変わるところ:
</source>
        <translation>What changes:
</translation>
    </message>
    <message>
        <source>置き換える</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>フィード:</source>
        <translation>Feed:</translation>
    </message>
    <message>
        <source>GTFS / GTFS-JP の zip またはフォルダー</source>
        <translation>A GTFS / GTFS-JP zip or folder</translation>
    </message>
    <message>
        <source>zip を選ぶ...</source>
        <translation>Choose a zip...</translation>
    </message>
    <message>
        <source>フォルダーを選ぶ...</source>
        <translation>Choose a folder...</translation>
    </message>
    <message>
        <source>運行日:</source>
        <translation>Service day:</translation>
    </message>
    <message>
        <source>すべての便</source>
        <translation>All trips</translation>
    </message>
    <message>
        <source>平日</source>
        <translation>Weekdays</translation>
    </message>
    <message>
        <source>土曜</source>
        <translation>Saturdays</translation>
    </message>
    <message>
        <source>休日</source>
        <translation>Holidays</translation>
    </message>
    <message>
        <source>日付を指定</source>
        <translation>On a date</translation>
    </message>
    <message>
        <source>系統 / 便</source>
        <translation>Route / trip</translation>
    </message>
    <message>
        <source>行先</source>
        <translation>Headsign</translation>
    </message>
    <message>
        <source>停留所</source>
        <translation>Stops</translation>
    </message>
    <message>
        <source>便数</source>
        <translation>Trips</translation>
    </message>
    <message>
        <source>区間</source>
        <translation>Section</translation>
    </message>
    <message>
        <source>間隔</source>
        <translation>Headway</translation>
    </message>
    <message>
        <source>整理券</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>読み</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>英語</source>
        <translation>English</translation>
    </message>
    <message>
        <source>保存する系統番号:</source>
        <translation>Save as route number:</translation>
    </message>
    <message>
        <source>Shift_JIS で書けない文字を〓に置き換えて取り込む</source>
        <translation>Import with characters Shift_JIS cannot hold replaced by 〓</translation>
    </message>
    <message>
        <source>円以外の運賃を補助単位 (セントなど) の整数で取り込む</source>
        <translation>Import fares in other currencies than yen as whole minor units (cents etc.)</translation>
    </message>
    <message>
        <source>運賃の種類:</source>
        <translation>Fare class:</translation>
    </message>
    <message>
        <source>取り込む</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>この系統で運行開始</source>
        <translation>Start a run on this route</translation>
    </message>
    <message>
        <source>取り込んでから、この系統の区間 1 で運行を始めます</source>
        <translation>Imports, then starts a run on this route at section 1</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>GTFS フィードの zip</source>
        <translation>GTFS feed zip</translation>
    </message>
    <message>
        <source>GTFS フィード (*.zip);;すべてのファイル (*)</source>
        <translation>GTFS feeds (*.zip);;All files (*)</translation>
    </message>
    <message>
        <source>GTFS フィードのフォルダー</source>
        <translation>GTFS feed folder</translation>
    </message>
    <message>
        <source>読み込んでいます...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>このフィードは読めません:
</source>
        <translation>This feed cannot be read:
</translation>
    </message>
    <message>
        <source>親系統 (jp_parent_route_id)</source>
        <translation>Parent route (jp_parent_route_id)</translation>
    </message>
    <message>
        <source>往路</source>
        <translation>Outbound</translation>
    </message>
    <message>
        <source>復路</source>
        <translation>Inbound</translation>
    </message>
    <message>
        <source>方向なし</source>
        <translation>No direction</translation>
    </message>
    <message>
        <source>方向 %1</source>
        <translation>Direction %1</translation>
    </message>
    <message>
        <source>系統 %1 本を読みました。取り込む便を選んでください。</source>
        <translation>Routes read: %1. Choose the trip to import.</translation>
    </message>
    <message>
        <source>%1 に走る便の系統 %2 本です。取り込む便を選んでください。</source>
        <translation>Routes with trips on %1: %2. Choose the trip to import.</translation>
    </message>
    <message>
        <source>%1 に走る便はありません。</source>
        <translation>No trips run on %1.</translation>
    </message>
    <message>
        <source> (乗車のみ)</source>
        <translation> (boarding only)</translation>
    </message>
    <message>
        <source> (降車のみ)</source>
        <translation> (alighting only)</translation>
    </message>
    <message>
        <source>この便は取り込めません:</source>
        <translation>This trip cannot be imported:</translation>
    </message>
    <message>
        <source>保存する系統番号を 5 桁までの数字で入力してください。</source>
        <translation>Enter the route number to save as: up to 5 digits.</translation>
    </message>
    <message>
        <source>系統 %1 のファイル (%2) はすでにあります。置き換えますか？</source>
        <translation>The files of route %1 (%2) are already there. Replace them?</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>取り込めませんでした。何も書き込んでいません。<byte value="xd"/>
</source>
        <translation>Could not import. Nothing was written.<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>系統 %1 として取り込みました (停留所 %2、整理券 %3 枚)。</source>
        <translation>Imported as route %1 (stops: %2, tickets: %3).</translation>
    </message>
    <message>
        <source><byte value="xd"/>
表示消去中か、ほかの画面が開いているため、運行はまだ始めていません。</source>
        <translation><byte value="xd"/>
The run has not started yet: the display is cleared or another window is open.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
集中操作盤で 系統 %1、区間 1 を入力して リセット を押してください。</source>
        <translation><byte value="xd"/>
On the control panel, key route %1, section 1 and press Reset.</translation>
    </message>
    <message>
        <source>系統番号がありません。5 桁までの数字を入力してください</source>
        <translation>No route number. Enter up to 5 digits</translation>
    </message>
</context>
<context>
    <name>LcdBoard</name>
    <message>
        <source>液晶表示器</source>
        <translation>LCD board</translation>
    </message>
    <message>
        <source>%1 に誤りがあります。正しい行だけを表示します。</source>
        <translation>%1 has errors. Only the correct lines are shown.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
…ほか %1 件</source>
        <translation><byte value="xd"/>
… and %1 more</translation>
    </message>
    <message>
        <source>液晶表示器 (右画面)</source>
        <translation>LCD board (right screen)</translation>
    </message>
    <message>
        <source>全画面表示</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>画面</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>表示する言語</source>
        <translation>Languages shown</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>한국어</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>まもなく (M)</source>
        <translation>Approaching (M)</translation>
    </message>
    <message>
        <source>ただいま停車 (T)</source>
        <translation>Now stopping (T)</translation>
    </message>
    <message>
        <source>言語の切り替え間隔</source>
        <translation>Language change interval</translation>
    </message>
    <message>
        <source>ページの切り替え間隔</source>
        <translation>Page change interval</translation>
    </message>
    <message>
        <source>画面の数</source>
        <translation>Number of screens</translation>
    </message>
    <message>
        <source>1画面</source>
        <translation>One screen</translation>
    </message>
    <message>
        <source>2画面 (1つのウィンドウ)</source>
        <translation>Two screens (one window)</translation>
    </message>
    <message>
        <source>2画面 (ウィンドウを分ける)</source>
        <translation>Two screens (separate windows)</translation>
    </message>
    <message>
        <source>右画面の画像のフォルダー...</source>
        <translation>Folder of the right screen&apos;s pictures...</translation>
    </message>
    <message>
        <source>右画面の画像のフォルダー (%1 枚)...</source>
        <translation>Folder of the right screen&apos;s pictures (%1)...</translation>
    </message>
    <message>
        <source>右画面の画像のフォルダー</source>
        <translation>Folder of the right screen&apos;s pictures</translation>
    </message>
    <message>
        <source>右画面の画像を使わない</source>
        <translation>No pictures on the right screen</translation>
    </message>
    <message>
        <source>標準の大きさ (960×540)</source>
        <translation>Standard size (960×540)</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>live::LiveWindow</name>
    <message>
        <source>実車に合わせて運行</source>
        <translation>Follow a real bus</translation>
    </message>
    <message>
        <source>取得元</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>GTFS リアルタイム (事業者のフィード)</source>
        <translation>GTFS Realtime (the operator&apos;s feed)</translation>
    </message>
    <message>
        <source>GPS 受信機 (gpsd)</source>
        <translation>GPS receiver (gpsd)</translation>
    </message>
    <message>
        <source>種類:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>車両位置の URL:</source>
        <translation>Vehicle positions URL:</translation>
    </message>
    <message>
        <source>任意 (TripUpdates)</source>
        <translation>Optional (TripUpdates)</translation>
    </message>
    <message>
        <source>運行情報の URL:</source>
        <translation>Trip updates URL:</translation>
    </message>
    <message>
        <source>ヘッダー名 (任意)</source>
        <translation>Header name (optional)</translation>
    </message>
    <message>
        <source>API キー (保存しません)</source>
        <translation>API key (not saved)</translation>
    </message>
    <message>
        <source>API キー:</source>
        <translation>API key:</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>取得の間隔 (最短):</source>
        <translation>Fetch interval (shortest):</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>今すぐ取得</source>
        <translation>Fetch now</translation>
    </message>
    <message>
        <source>車両</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>便</source>
        <translation>Trip</translation>
    </message>
    <message>
        <source>最後の停留所</source>
        <translation>Last stop</translation>
    </message>
    <message>
        <source>位置の古さ</source>
        <translation>Position age</translation>
    </message>
    <message>
        <source>この車両に合わせる</source>
        <translation>Follow this vehicle</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>取得元:</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>車両:</source>
        <translation>Vehicle:</translation>
    </message>
    <message>
        <source>位置の時刻:</source>
        <translation>Position time:</translation>
    </message>
    <message>
        <source>古さ:</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>次の停留所まで:</source>
        <translation>To the next stop:</translation>
    </message>
    <message>
        <source>状態:</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>記録:</source>
        <translation>Log:</translation>
    </message>
    <message>
        <source>gpsd は ホスト:ポート で指定してください (例 127.0.0.1:2947)</source>
        <translation>Give gpsd as host:port (e.g. 127.0.0.1:2947)</translation>
    </message>
</context>
<context>
    <name>remote::RemoteWindow</name>
    <message>
        <source>スマートフォンから操作</source>
        <translation>Control from a smartphone</translation>
    </message>
    <message>
        <source>ローカルサーバーを使う（プログラムの起動時にも開始します）</source>
        <translation>Use the local server (also started when the program starts)</translation>
    </message>
    <message>
        <source>同じネットワークの他の機器からの接続を許可する</source>
        <translation>Allow connections from other devices on the same network</translation>
    </message>
    <message>
        <source>オフのときはこの PC からだけ接続できます。オンのときはアクセスキーが必要です。</source>
        <translation>When off, only this PC can connect. When on, an access key is needed.</translation>
    </message>
    <message>
        <source>すべてのネットワーク</source>
        <translation>Every network</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1（見つかりません）</source>
        <translation>%1 (not found)</translation>
    </message>
    <message>
        <source>他の機器からの接続を待ち受けるネットワークです。選んだネットワークのアドレスだけで待ち受けます。</source>
        <translation>The network to listen on for other devices. The server listens only on the chosen network&apos;s addresses.</translation>
    </message>
    <message>
        <source>家庭や職場の LAN 以外（インターネットなど）の機器からの接続も許可する（おすすめしません）</source>
        <translation>Also allow devices outside the home or office LAN (the internet etc.) to connect (not recommended)</translation>
    </message>
    <message>
        <source>オフのときは、プライベートアドレス（192.168.x.x、10.x.x.x、172.16〜31.x.x、fd00::/8 など）とリンクローカルアドレスの機器だけが接続できます。VPN などで他のアドレスから使うときだけオンにしてください。</source>
        <translation>When off, only devices with private addresses (192.168.x.x, 10.x.x.x, 172.16–31.x.x, fd00::/8 etc.) and link-local addresses can connect. Turn it on only to connect from other addresses, through a VPN for example.</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>アクセスキーを作り直す</source>
        <translation>Renew the access key</translation>
    </message>
    <message>
        <source>今のキーで接続している機器は接続できなくなります。</source>
        <translation>Devices connected with the current key can no longer connect.</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ポート番号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>ネットワーク：</source>
        <translation>Network:</translation>
    </message>
    <message>
        <source>状態：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>アドレス：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>アクセスキー：</source>
        <translation>Access key:</translation>
    </message>
    <message>
        <source>アクセスキーを作り直しますか？<byte value="xd"/>
今のキーで接続している機器は接続できなくなります。</source>
        <translation>Renew the access key?<byte value="xd"/>
Devices connected with the current key can no longer connect.</translation>
    </message>
    <message>
        <source>（停止中）</source>
        <translation>(stopped)</translation>
    </message>
    <message>
        <source>不要（この PC からのみ）</source>
        <translation>Not needed (this PC only)</translation>
    </message>
    <message>
        <source>キーと QR コードを隠す</source>
        <translation>Hide the key and QR code</translation>
    </message>
    <message>
        <source>キーと QR コードを表示</source>
        <translation>Show the key and QR code</translation>
    </message>
    <message>
        <source>QR コードを描けません：</source>
        <translation>Cannot draw the QR code: </translation>
    </message>
    <message>
        <source>他の機器から使うには「同じネットワークの他の機器からの接続を許可する」を
オンにして「適用」を押してください。</source>
        <translation>To use it from other devices, turn on &quot;Allow connections from other devices on the same network&quot;
and press &quot;Apply&quot;.</translation>
    </message>
    <message>
        <source>QR コードは「キーと QR コードを表示」で出ます。</source>
        <translation>&quot;Show the key and QR code&quot; shows the QR code.</translation>
    </message>
</context>
<context>
    <name>gtfs</name>
    <message>
        <source>%1 はファイルではありません</source>
        <translation>%1 is not a file</translation>
    </message>
    <message>
        <source>%1 が大きすぎます (%2 バイト)</source>
        <translation>%1 is too large (%2 bytes)</translation>
    </message>
    <message>
        <source>%1 を開けません: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 がありません</source>
        <translation>%1 is missing</translation>
    </message>
    <message>
        <source>stop_times.txt %1 行目: trip_id か stop_sequence がないため読み飛ばしました</source>
        <translation>stop_times.txt line %1: skipped, it has no trip_id or stop_sequence</translation>
    </message>
    <message>
        <source>fare_attributes.txt %1 行目: 運賃 &quot;%2&quot; を読めません</source>
        <translation>fare_attributes.txt line %1: cannot read the fare &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1分</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1-%2 %3間隔</source>
        <translation>%1-%2 every %3</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source> ほか</source>
        <translation> and more</translation>
    </message>
    <message>
        <source>平日</source>
        <translation>Weekdays</translation>
    </message>
    <message>
        <source>土曜</source>
        <translation>Saturdays</translation>
    </message>
    <message>
        <source>休日</source>
        <translation>Holidays</translation>
    </message>
    <message>
        <source>%1 行目を読めません</source>
        <translation>Cannot read line %1</translation>
    </message>
    <message>
        <source>%1 行目の引用符 (&quot;) が閉じていません</source>
        <translation>The quote (&quot;) on line %1 is never closed</translation>
    </message>
    <message>
        <source>読めません: %1</source>
        <translation>Cannot read: %1</translation>
    </message>
    <message>
        <source>大きすぎます (%1 バイトまで)</source>
        <translation>Too large (at most %1 bytes)</translation>
    </message>
    <message>
        <source>UTF-8 ではありません（Shift_JIS の可能性があります）</source>
        <translation>Not UTF-8 (it may be Shift_JIS)</translation>
    </message>
    <message>
        <source>zip を読めません：%1</source>
        <translation>Cannot read the zip: %1</translation>
    </message>
    <message>
        <source>%1 を zip から取り出せません (zip エラー %2)</source>
        <translation>Cannot take %1 out of the zip (zip error %2)</translation>
    </message>
    <message>
        <source>%1 が壊れています (zip エラー %2)</source>
        <translation>%1 is damaged (zip error %2)</translation>
    </message>
    <message>
        <source>%1 は zip として読めません</source>
        <translation>%1 cannot be read as a zip</translation>
    </message>
    <message>
        <source>この zip にはフィードが見つかりません</source>
        <translation>No feed found in this zip</translation>
    </message>
    <message>
        <source>この zip にはフィードが見つかりません (フィードらしいフォルダーが %1 つあります: %2)</source>
        <translation>No feed found in this zip (folders that look like feeds: %1, %2)</translation>
    </message>
</context>
<context>
    <name>gtfsimport</name>
    <message>
        <source>系統 &quot;%1&quot; は routes.txt にありません</source>
        <translation>Route &quot;%1&quot; is not in routes.txt</translation>
    </message>
    <message>
        <source>系統 &quot;%1&quot; (%2) には便がありません</source>
        <translation>Route &quot;%1&quot; (%2) has no trips</translation>
    </message>
    <message>
        <source>系統 &quot;%1&quot; (%2) には %3 に走る便がありません</source>
        <translation>Route &quot;%1&quot; (%2) has no trips on %3</translation>
    </message>
    <message>
        <source>系統 %1、便 %2、%3</source>
        <translation>Route %1, trip %2, %3</translation>
    </message>
    <message>
        <source>系統 %1 (%2)、便 %3、%4</source>
        <translation>Route %1 (%2), trip %3, %4</translation>
    </message>
    <message>
        <source> 円</source>
        <translation> yen</translation>
    </message>
    <message>
        <source> (%1 の 1/%2 単位)</source>
        <translation> (in 1/%2 of %1)</translation>
    </message>
    <message>
        <source>停留所 %1、整理券 %2 枚、最低運賃 %3%4</source>
        <translation>Stops: %1, tickets: %2, lowest fare: %3%4</translation>
    </message>
    <message>
        <source>注意: </source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>便 &quot;%1&quot; は trips.txt にありません</source>
        <translation>Trip &quot;%1&quot; is not in trips.txt</translation>
    </message>
    <message>
        <source>%1 は UTF-8 ではないため Shift_JIS (コードページ932) として読みました</source>
        <translation>%1 is not UTF-8 and was read as Shift_JIS (code page 932)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>便 &quot;%1&quot; の停留所が %2 か所しかありません (2 か所以上必要です)</source>
        <translation>Trip &quot;%1&quot; has too few stops: %2 (at least 2 are needed)</translation>
    </message>
    <message>
        <source>便 &quot;%1&quot; の停留所 %2 か所は運賃表の %3 行に入りません</source>
        <translation>The %2 stops of trip &quot;%1&quot; do not fit the %3 rows of the fare table</translation>
    </message>
    <message>
        <source>停留所 %1 (stop_id &quot;%2&quot;) は stops.txt にありません</source>
        <translation>Stop %1 (stop_id &quot;%2&quot;) is not in stops.txt</translation>
    </message>
    <message>
        <source>%1「%2」の文字「%3」(U+%4) は Shift_JIS (コードページ932) で書けません</source>
        <translation>The character &quot;%3&quot; (U+%4) of %1&quot;%2&quot; cannot be written in Shift_JIS (code page 932)</translation>
    </message>
    <message>
        <source> (〓に置き換えました)</source>
        <translation> (replaced by 〓)</translation>
    </message>
    <message>
        <source>停留所 %1 </source>
        <translation>stop %1 </translation>
    </message>
    <message>
        <source>行先 </source>
        <translation>headsign </translation>
    </message>
    <message>
        <source>書けない文字を〓に置き換えて取り込むこともできます</source>
        <translation>It can be imported with the characters that cannot be written replaced by 〓</translation>
    </message>
    <message>
        <source>便 &quot;%1&quot; には乗車できる停留所がありません (終点より前のすべての停留所で pickup_type が 1 です)。整理券を出せないため取り込めません</source>
        <translation>Trip &quot;%1&quot; has no stop to board at (pickup_type is 1 at every stop before the last). It cannot be imported, as no ticket could be issued</translation>
    </message>
    <message>
        <source>この便の運賃には種類がありません (指定は &quot;%1&quot;)</source>
        <translation>The fares of this trip have no classes (&quot;%1&quot; was asked for)</translation>
    </message>
    <message>
        <source>運賃の種類 &quot;%1&quot; はこの便にありません (あるのは %2)</source>
        <translation>This trip has no fare class &quot;%1&quot; (it has %2)</translation>
    </message>
    <message>
        <source>一つの区間に種類の違う運賃があります (%1)。「%2」の運賃を取り込みました</source>
        <translation>A ride has fares of different classes (%1). The fares of &quot;%2&quot; were imported</translation>
    </message>
    <message>
        <source>この便の運賃の通貨が %1 (fare_id &quot;%2&quot;) と %3 (fare_id &quot;%4&quot;) に分かれていて取り込めません</source>
        <translation>The fares of this trip are in two currencies, %1 (fare_id &quot;%2&quot;) and %3 (fare_id &quot;%4&quot;), and cannot be imported</translation>
    </message>
    <message>
        <source>運賃の通貨が %1 です (fare_id &quot;%2&quot; ほか)。運賃表は円を小数点なしで持つため、そのままでは取り込めません。%1 の補助単位 (1/%3) で取り込むこともできます</source>
        <translation>The fares are in %1 (fare_id &quot;%2&quot; and others). The fare table holds yen without decimals, so they cannot be imported as they are. They can be imported in the minor unit of %1 (1/%3)</translation>
    </message>
    <message>
        <source>補助単位にしても小数が残ります</source>
        <translation>has decimals even in minor units</translation>
    </message>
    <message>
        <source>小数があります</source>
        <translation>has decimals</translation>
    </message>
    <message>
        <source>運賃表に入りません (32767 まで)</source>
        <translation>does not fit the fare table (at most 32767)</translation>
    </message>
    <message>
        <source>fare_id &quot;%1&quot; の %2 %3 は%4</source>
        <translation>%2 %3 of fare_id &quot;%1&quot; %4</translation>
    </message>
    <message>
        <source>運賃表に小数点はないため、この便の運賃は取り込めません: %1%2</source>
        <translation>The fare table has no decimal point, so the fares of this trip cannot be imported: %1%2</translation>
    </message>
    <message>
        <source> ほか %1 件</source>
        <translation> and %1 more</translation>
    </message>
    <message>
        <source>%1(%2) → %3(%4) %5 のうち %6</source>
        <translation>%1(%2) → %3(%4) %6 of %5</translation>
    </message>
    <message>
        <source>運賃が見つからない区間が %1 あります (最初は %2)。その欄は消灯 (0) のままです</source>
        <translation>Rides without a fare: %1 (the first is %2). Their cells stay dark (0)</translation>
    </message>
    <message>
        <source>運賃が複数ある区間が %1 あります。整理券の運賃が先へ行って下がらないものを選びました: %2%3</source>
        <translation>Rides with several fares: %1. The ones that do not fall further along a ticket were chosen: %2%3</translation>
    </message>
    <message>
        <source> ほか</source>
        <translation> and more</translation>
    </message>
    <message>
        <source>整理券が %1 枚あります。31 番から先は運賃表の 32 列目以降に入り、表示器には出ません</source>
        <translation>There are %1 tickets. From number 31 on they go into column 32 and beyond of the fare table and are not shown on the board</translation>
    </message>
    <message>
        <source>%1 番を超える整理券の運賃は入りません</source>
        <translation>The fares of tickets past number %1 are left out</translation>
    </message>
    <message>
        <source>今ある %1 は読めないため、比べられません (%2)</source>
        <translation>The %1 there now cannot be read and is not compared (%2)</translation>
    </message>
    <message>
        <source>停留所の数: %1 → %2</source>
        <translation>Number of stops: %1 → %2</translation>
    </message>
    <message>
        <source>停留所 %1: %2 → %3</source>
        <translation>Stop %1: %2 → %3</translation>
    </message>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>ほか停留所 %1 か所</source>
        <translation>and %1 more stops</translation>
    </message>
    <message>
        <source>停留所 %1 の整理券番号 %2 → %3</source>
        <translation>Ticket number of stop %1: %2 → %3</translation>
    </message>
    <message>
        <source>停留所 %1 (%2) の整理券 %3 の運賃 %4 → %5</source>
        <translation>Fare of ticket %3 at stop %1 (%2): %4 → %5</translation>
    </message>
    <message>
        <source>運賃表で変わる欄 %1 (%2%3)</source>
        <translation>Cells of the fare table that change: %1 (%2%3)</translation>
    </message>
    <message>
        <source>取り込みに失敗した系統は書き込めません</source>
        <translation>A route whose import failed cannot be written</translation>
    </message>
    <message>
        <source>系統番号 &quot;%1&quot; は 5 桁までの数字で指定してください</source>
        <translation>Give route number &quot;%1&quot; as up to 5 digits</translation>
    </message>
    <message>
        <source>フォルダー %1 がありません</source>
        <translation>Folder %1 is missing</translation>
    </message>
    <message>
        <source>%1 を書き込めません: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>lcd</name>
    <message>
        <source>UTF-8 としても Shift_JIS としても読めないバイトがあります</source>
        <translation>Has bytes that are neither UTF-8 nor Shift_JIS</translation>
    </message>
    <message>
        <source>行番号 (1〜%1) がありません</source>
        <translation>No row number (1 to %1)</translation>
    </message>
    <message>
        <source>行番号「%1」は 1〜%2 の整数ではありません</source>
        <translation>Row number &quot;%1&quot; is not a whole number from 1 to %2</translation>
    </message>
    <message>
        <source>項目が多すぎます (この行は %1 項目まで)</source>
        <translation>Too many fields (this line has at most %1)</translation>
    </message>
    <message>
        <source>destination は一度だけ書けます (最初の行を使います)</source>
        <translation>destination may be written only once (the first line is used)</translation>
    </message>
    <message>
        <source>行 %1 の stop は既にあります (最初の行を使います)</source>
        <translation>Row %1 already has a stop line (the first one is used)</translation>
    </message>
    <message>
        <source>読み「%1」に漢字があります (かなで書いてください)</source>
        <translation>The reading &quot;%1&quot; has kanji (write it in kana)</translation>
    </message>
    <message>
        <source>行 %1 の ic は既にあります (最初の行を使います)</source>
        <translation>Row %1 already has an ic line (the first one is used)</translation>
    </message>
    <message>
        <source>整理券 %1 の IC 運賃「%2」は -1 または 0〜32767 の整数ではありません</source>
        <translation>The IC fare &quot;%2&quot; of ticket %1 is not -1 or a whole number from 0 to 32767</translation>
    </message>
    <message>
        <source>child は一度だけ書けます (最初の行を使います)</source>
        <translation>child may be written only once (the first line is used)</translation>
    </message>
    <message>
        <source>こども運賃「%1」は 1〜32767 の整数ではありません</source>
        <translation>The child fare &quot;%1&quot; is not a whole number from 1 to 32767</translation>
    </message>
    <message>
        <source>colour は一度だけ書けます (最初の行を使います)</source>
        <translation>colour may be written only once (the first line is used)</translation>
    </message>
    <message>
        <source>色「%1」は #RRGGBB (16進数 6 桁) ではありません</source>
        <translation>The colour &quot;%1&quot; is not #RRGGBB (6 hexadecimal digits)</translation>
    </message>
    <message>
        <source>style は一度だけ書けます (最初の行を使います)</source>
        <translation>style may be written only once (the first line is used)</translation>
    </message>
    <message>
        <source>表示の種類「%1」は dark か white です</source>
        <translation>The style &quot;%1&quot; must be dark or white</translation>
    </message>
    <message>
        <source>乗り換える路線の名前がありません</source>
        <translation>The transfer line has no name</translation>
    </message>
    <message>
        <source>行 %1 の transfer は %2 行までです</source>
        <translation>Row %1 may have at most %2 transfer lines</translation>
    </message>
    <message>
        <source>%1行目: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>%1行目 %2列目: %3</source>
        <translation>line %1, column %2: %3</translation>
    </message>
    <message>
        <source>: %1行目から最後 (%2行目) までの %3 行を使いません</source>
        <translation>: the %3 lines from line %1 to the last (line %2) are not used</translation>
    </message>
    <message>
        <source>「%1」は行の種類ではありません (destination, stop, ic, child, colour, style, transfer のどれか)</source>
        <translation>&quot;%1&quot; is not a kind of line (destination, stop, ic, child, colour, style or transfer)</translation>
    </message>
    <message>
        <source>行 %1 の ic は IC 運賃が %2 個です (整理券 1〜%3 の %3 個が要ります)</source>
        <translation>The ic line of row %1 has %2 IC fares (the %3 of tickets 1 to %3 are needed)</translation>
    </message>
    <message>
        <source>child は均一運賃の系統でだけ使えます (この系統は運賃が停留所ごとに違います)</source>
        <translation>child is only for flat-fare routes (the fares of this route differ by stop)</translation>
    </message>
    <message>
        <source>%1 を開けません: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 は大きすぎます (%2 バイトまで)</source>
        <translation>%1 is too large (at most %2 bytes)</translation>
    </message>
</context>
<context>
    <name>live</name>
    <message>
        <source>%1 秒前</source>
        <translation>%1 s ago</translation>
    </message>
    <message>
        <source>%1 分前</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>%1 時間前</source>
        <translation>%1 h ago</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>データ待ち</source>
        <translation>Waiting for data</translation>
    </message>
    <message>
        <source>追従中</source>
        <translation>Following</translation>
    </message>
    <message>
        <source>取得できません</source>
        <translation>Cannot fetch</translation>
    </message>
    <message>
        <source>車両が見つかりません</source>
        <translation>Vehicle not found</translation>
    </message>
    <message>
        <source>運行終了</source>
        <translation>Run ended</translation>
    </message>
    <message>
        <source>系統が設定し直されたため追従を終えました</source>
        <translation>Following ended: the route was set again</translation>
    </message>
    <message>
        <source>先に系統を設定してください</source>
        <translation>Set a route first</translation>
    </message>
    <message>
        <source>%1 の停留所は %2 か所で、運賃表の %3 か所より少なくなっています (系統を取り込み直してください)</source>
        <translation>%1 has %2 stops, fewer than the %3 of the fare table (import the route again)</translation>
    </message>
    <message>
        <source>車両位置の URL は http:// か https:// で始まる URL で指定してください</source>
        <translation>Give the vehicle positions URL as a URL starting with http:// or https://</translation>
    </message>
    <message>
        <source>通信の部品を読み込めません: %1</source>
        <translation>Cannot load the network part: %1</translation>
    </message>
    <message>
        <source>停留所ファイル: </source>
        <translation>Stops file: </translation>
    </message>
    <message>
        <source>追従を始めました: %1</source>
        <translation>Started following: %1</translation>
    </message>
    <message>
        <source>最初のデータを待っています</source>
        <translation>Waiting for the first data</translation>
    </message>
    <message>
        <source>追従を止めました</source>
        <translation>Stopped following</translation>
    </message>
    <message>
        <source>GPS 受信機 (gpsd %1:%2)</source>
        <translation>GPS receiver (gpsd %1:%2)</translation>
    </message>
    <message>
        <source>この PC の受信機</source>
        <translation>This PC&apos;s receiver</translation>
    </message>
    <message>
        <source>(未選択)</source>
        <translation>(none chosen)</translation>
    </message>
    <message>
        <source>車両 %1 に合わせます</source>
        <translation>Following vehicle %1</translation>
    </message>
    <message>
        <source>車両位置</source>
        <translation>vehicle positions</translation>
    </message>
    <message>
        <source>運行情報</source>
        <translation>trip updates</translation>
    </message>
    <message>
        <source>%1を取得できません: %2</source>
        <translation>Cannot fetch the %1: %2</translation>
    </message>
    <message>
        <source>データを読めません: %1</source>
        <translation>Cannot read the data: %1</translation>
    </message>
    <message>
        <source>この系統の車両は %1 だけです: 合わせます</source>
        <translation>%1 is the only vehicle on this route: following it</translation>
    </message>
    <message>
        <source>この系統を走っている車両がありません</source>
        <translation>No vehicle is running on this route</translation>
    </message>
    <message>
        <source>合わせる車両を選んでください (%1 台)</source>
        <translation>Choose the vehicle to follow (vehicles: %1)</translation>
    </message>
    <message>
        <source>車両 %1 がデータにありません</source>
        <translation>Vehicle %1 is not in the data</translation>
    </message>
    <message>
        <source>フィード</source>
        <translation>feed</translation>
    </message>
    <message>
        <source>送り → %1 %2 (%3: %4)</source>
        <translation>Next → %1 %2 (%3: %4)</translation>
    </message>
    <message>
        <source>データ送りが押せない状態です (表示消去や設定中)</source>
        <translation>Step next cannot be pressed now (display cleared or settings open)</translation>
    </message>
    <message>
        <source>ただいま</source>
        <translation>Now stopping</translation>
    </message>
    <message>
        <source>まもなく</source>
        <translation>Approaching</translation>
    </message>
    <message>
        <source>便が終わりました</source>
        <translation>The trip has ended</translation>
    </message>
    <message>
        <source>運行終了: %1</source>
        <translation>Run ended: %1</translation>
    </message>
    <message>
        <source>新しい位置を待っています</source>
        <translation>Waiting for a new position</translation>
    </message>
    <message>
        <source>%1 秒間新しい位置が届いていません</source>
        <translation>No new position for %1 s</translation>
    </message>
    <message>
        <source>%1 番目 (%2)</source>
        <translation>stop %1 (%2)</translation>
    </message>
    <message>
        <source>停留所の情報がありません</source>
        <translation>No stop information</translation>
    </message>
    <message>
        <source>位置が %1 秒前のもので古いため待っています</source>
        <translation>Waiting: the position is %1 s old</translation>
    </message>
    <message>
        <source>以前より古い位置を無視しました</source>
        <translation>Ignored a position older than the last one</translation>
    </message>
    <message>
        <source>車両が次の便 (%1) に移りました</source>
        <translation>The vehicle moved on to its next trip (%1)</translation>
    </message>
    <message>
        <source>停留所 (順番 %1、ID「%2」) はこの系統にありません</source>
        <translation>The stop (sequence %1, ID &quot;%2&quot;) is not on this route</translation>
    </message>
    <message>
        <source>終点に着きました</source>
        <translation>Arrived at the last stop</translation>
    </message>
    <message>
        <source>%1 に戻ったというデータは無視しました</source>
        <translation>Ignored data saying it went back to %1</translation>
    </message>
    <message>
        <source>%1 へ (%2 か所を通過)</source>
        <translation>To %1 (stops passed: %2)</translation>
    </message>
    <message>
        <source>%1 へ向かっています</source>
        <translation>Heading for %1</translation>
    </message>
    <message>
        <source>%1 に停車中</source>
        <translation>Stopped at %1</translation>
    </message>
    <message>
        <source>%1 に近づいています</source>
        <translation>Approaching %1</translation>
    </message>
    <message>
        <source>%1 の位置がわかりません</source>
        <translation>The position of %1 is unknown</translation>
    </message>
    <message>
        <source>%1 を出発しました</source>
        <translation>Left %1</translation>
    </message>
    <message>
        <source>%1 に停車中 (途中の停留所の位置は取れませんでした)</source>
        <translation>Stopped at %1 (the positions of the stops on the way were not available)</translation>
    </message>
    <message>
        <source>%1 に停車中 (%2 m)</source>
        <translation>Stopped at %1 (%2 m)</translation>
    </message>
    <message>
        <source>%1 まで %2 m</source>
        <translation>%2 m to %1</translation>
    </message>
    <message>
        <source>データが空です</source>
        <translation>The data is empty</translation>
    </message>
    <message>
        <source>データが大きすぎます (%1 バイトまで)</source>
        <translation>The data is too large (at most %1 bytes)</translation>
    </message>
    <message>
        <source>GTFS リアルタイムのデータとして読めません</source>
        <translation>Cannot be read as GTFS Realtime data</translation>
    </message>
    <message>
        <source>ヘッダーがありません (GTFS リアルタイムのデータではありません)</source>
        <translation>No header (not GTFS Realtime data)</translation>
    </message>
    <message>
        <source>項目が多すぎます (%1 件まで)</source>
        <translation>Too many entities (at most %1)</translation>
    </message>
    <message>
        <source>%1「%2」は %3〜%4 の数ではありません</source>
        <translation>%1 &quot;%2&quot; is not a number from %3 to %4</translation>
    </message>
    <message>
        <source>項目が多すぎます (この行は %1 項目まで)</source>
        <translation>Too many fields (this line has at most %1)</translation>
    </message>
    <message>
        <source>UTF-8 として読めないバイトがあります</source>
        <translation>Has bytes that are not UTF-8</translation>
    </message>
    <message>
        <source>%1行目: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>%1行目 %2列目: %3</source>
        <translation>line %1, column %2: %3</translation>
    </message>
    <message>
        <source>trip は一度だけ書けます (最初の行を使います)</source>
        <translation>trip may be written only once (the first line is used)</translation>
    </message>
    <message>
        <source>行番号「%1」は 1〜%2 の整数ではありません</source>
        <translation>Row number &quot;%1&quot; is not a whole number from 1 to %2</translation>
    </message>
    <message>
        <source>行番号 %1 の前に行 %2 がありません (行は 1 から順に書きます)</source>
        <translation>Row %2 is missing before row %1 (rows are written in order from 1)</translation>
    </message>
    <message>
        <source>stop_id がありません</source>
        <translation>No stop_id</translation>
    </message>
    <message>
        <source>stop_sequence「%1」は 0 以上の整数ではありません</source>
        <translation>stop_sequence &quot;%1&quot; is not a whole number of 0 or more</translation>
    </message>
    <message>
        <source>緯度と経度は両方書きます</source>
        <translation>Latitude and longitude are written together</translation>
    </message>
    <message>
        <source>緯度</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>経度</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>距離</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>「%1」は trip か stop ではありません</source>
        <translation>&quot;%1&quot; is neither trip nor stop</translation>
    </message>
    <message>
        <source>%1 がありません (GTFS から取り込んだ系統にだけあります)</source>
        <translation>%1 is missing (only routes imported from GTFS have it)</translation>
    </message>
    <message>
        <source>%1 を開けません: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 は大きすぎます (%2 バイトまで)</source>
        <translation>%1 is too large (at most %2 bytes)</translation>
    </message>
    <message>
        <source>接続を拒否されました</source>
        <translation>Connection refused</translation>
    </message>
    <message>
        <source>相手が接続を切りました</source>
        <translation>The server closed the connection</translation>
    </message>
    <message>
        <source>サーバーが見つかりません</source>
        <translation>Server not found</translation>
    </message>
    <message>
        <source>時間内に応答がありません</source>
        <translation>No answer in time</translation>
    </message>
    <message>
        <source>HTTPS の接続を確立できません (証明書を確認してください)</source>
        <translation>Cannot establish the HTTPS connection (check the certificate)</translation>
    </message>
    <message>
        <source>転送 (リダイレクト) が多すぎます</source>
        <translation>Too many redirects</translation>
    </message>
    <message>
        <source>HTTPS から HTTP への転送は受け付けません</source>
        <translation>A redirect from HTTPS to HTTP is not accepted</translation>
    </message>
    <message>
        <source>http か https の URL を指定してください</source>
        <translation>Give an http or https URL</translation>
    </message>
    <message>
        <source>通信できません (エラー %1)</source>
        <translation>Cannot communicate (error %1)</translation>
    </message>
    <message>
        <source>API キーを付けたまま別のサーバーへ転送されるため中止しました</source>
        <translation>Stopped: the request would be redirected to another server with the API key</translation>
    </message>
    <message>
        <source>応答が大きすぎます (%1 バイトまで)</source>
        <translation>The answer is too large (at most %1 bytes)</translation>
    </message>
    <message>
        <source>サーバーの応答が HTTP %1 でした</source>
        <translation>The server answered HTTP %1</translation>
    </message>
    <message>
        <source>gpsd から長すぎる行が届きました</source>
        <translation>gpsd sent a line that is too long</translation>
    </message>
    <message>
        <source>gpsd に接続できません (起動していますか)</source>
        <translation>Cannot connect to gpsd (is it running?)</translation>
    </message>
    <message>
        <source>gpsd が接続を切りました</source>
        <translation>gpsd closed the connection</translation>
    </message>
    <message>
        <source>gpsd との通信に失敗しました: %1</source>
        <translation>Communication with gpsd failed: %1</translation>
    </message>
</context>
<context>
    <name>remote</name>
    <message>
        <source>サーバーを開始できません（ポート %1）：%2</source>
        <translation>Cannot start the server (port %1): %2</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>この PC からのみ</source>
        <translation>from this PC only</translation>
    </message>
    <message>
        <source>ローカルネットワーク外の機器からも（アクセスキーが必要）</source>
        <translation>also from devices outside the local network (access key needed)</translation>
    </message>
    <message>
        <source>同じネットワークの機器から（アクセスキーが必要）</source>
        <translation>from devices on the same network (access key needed)</translation>
    </message>
    <message>
        <source>動作中：ポート %1、%2、接続 %3 件</source>
        <translation>Running: port %1, %2, connections: %3</translation>
    </message>
    <message>
        <source>（コマンドラインで指定）</source>
        <translation> (from the command line)</translation>
    </message>
    <message>
        <source>ネットワーク「%1」が見つかりません。設定で選び直してください</source>
        <translation>Network &quot;%1&quot; not found. Choose it again in the settings</translation>
    </message>
    <message>
        <source>ローカルネットワークのアドレスがありません（ネットワークに接続してください）</source>
        <translation>No local network address (connect to a network)</translation>
    </message>
    <message>
        <source>待ち受けるアドレスがありません</source>
        <translation>no address to listen on</translation>
    </message>
</context>
<context>
    <name>frmOption</name>
    <message>
        <source>ゴシック体</source>
        <translation>Gothic</translation>
    </message>
    <message>
        <source>明朝体</source>
        <translation>Mincho</translation>
    </message>
    <message>
        <source>漢字はゴシック、それ以外は明朝</source>
        <translation>Kanji in Gothic, the rest in Mincho</translation>
    </message>
    <message>
        <source>漢字は明朝、それ以外はゴシック</source>
        <translation>Kanji in Mincho, the rest in Gothic</translation>
    </message>
    <message>
        <source>英数字はゴシック、それ以外は明朝</source>
        <translation>Letters and digits in Gothic, the rest in Mincho</translation>
    </message>
    <message>
        <source>「なし」、1,2...</source>
        <translation>「なし」 (none), 1,2...</translation>
    </message>
    <message>
        <source>「なし」、2,3...</source>
        <translation>「なし」 (none), 2,3...</translation>
    </message>
    <message>
        <source>「無券」、1,2...</source>
        <translation>「無券」 (no ticket), 1,2...</translation>
    </message>
    <message>
        <source>「無券」、2,3...</source>
        <translation>「無券」 (no ticket), 2,3...</translation>
    </message>
    <message>
        <source>「券なし」、1,2...</source>
        <translation>「券なし」 (no ticket), 1,2...</translation>
    </message>
    <message>
        <source>「券なし」、2,3...</source>
        <translation>「券なし」 (no ticket), 2,3...</translation>
    </message>
    <message>
        <source>「券無し」、1,2...</source>
        <translation>「券無し」 (no ticket), 1,2...</translation>
    </message>
    <message>
        <source>「券無し」、2,3...</source>
        <translation>「券無し」 (no ticket), 2,3...</translation>
    </message>
    <message>
        <source>(無地)、1,2...</source>
        <translation>(blank), 1,2...</translation>
    </message>
    <message>
        <source>(無地)、2,3...</source>
        <translation>(blank), 2,3...</translation>
    </message>
</context>
<context>
    <name>AutoRun</name>
    <message>
        <source>ほか %1 行</source>
        <translation>and %1 more lines</translation>
    </message>
    <message>
        <source>時刻ファイルの次の行は使いません（その停留所は既定の時間）:</source>
        <translation>These lines of the timing file are not used (their stops take the default time):</translation>
    </message>
    <message>
        <source>自動運行</source>
        <translation>Automatic run</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>%1倍速</source>
        <translation>%1× speed</translation>
    </message>
    <message>
        <source>停留所ごとの時間（時刻ファイルにない停留所）:</source>
        <translation>Time per stop (stops not in the timing file):</translation>
    </message>
    <message>
        <source>速さ:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>系統を設定してから開始してください（終点では開始できません）。</source>
        <translation>Set a route before starting (a run cannot start at the last stop).</translation>
    </message>
    <message>
        <source>再開</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>系統が設定されていません。</source>
        <translation>No route is set.</translation>
    </message>
    <message>
        <source>時刻ファイル %1（%2 停留所分）</source>
        <translation>Timing file %1 (%2 stops)</translation>
    </message>
    <message>
        <source>時刻ファイル %1 がないため、全停留所を同じ時間で運行します。</source>
        <translation>There is no timing file %1: every stop takes the same time.</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>%1　%2 / %3 停留所　次の送りまで %4 秒</source>
        <translation>%1   stop %2 / %3   next step in %4 s</translation>
    </message>
    <message>
        <source>一時停止中</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>運行中</source>
        <translation>Running</translation>
    </message>
</context>
<context>
    <name>Training</name>
    <message>
        <source>研修の結果（送り %1 回）</source>
        <translation>Training result (%1 steps)</translation>
    </message>
    <message>
        <source>時間どおり：%1</source>
        <translation>In time: %1</translation>
    </message>
    <message>
        <source>遅れ：%1</source>
        <translation>Late: %1</translation>
    </message>
    <message>
        <source>早すぎ：%1</source>
        <translation>Too early: %1</translation>
    </message>
    <message>
        <source>送り忘れ：%1</source>
        <translation>Missed: %1</translation>
    </message>
    <message>
        <source>深夜料金の設定違い：%1 停留所</source>
        <translation>Wrong late-night setting: %1 stops</translation>
    </message>
    <message>
        <source>データ戻し：%1 回</source>
        <translation>Steps back: %1</translation>
    </message>
    <message>
        <source>研修モード</source>
        <translation>Training mode</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>%1倍速</source>
        <translation>%1× speed</translation>
    </message>
    <message>
        <source>深夜便として運行する（深夜料金で表示するのが正しい）</source>
        <translation>Run as a late-night service (late-night fares are the right display)</translation>
    </message>
    <message>
        <source>停留所ごとの時間（時刻ファイルにない停留所）:</source>
        <translation>Time per stop (stops not in the timing file):</translation>
    </message>
    <message>
        <source>速さ:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>到着からの許容範囲:</source>
        <translation>Tolerance around the arrival:</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>系統を設定してから開始してください（終点では開始できません）。</source>
        <translation>Set a route before starting (training cannot start at the last stop).</translation>
    </message>
    <message>
        <source>時間どおり %1　遅れ %2　早すぎ %3　送り忘れ %4　深夜料金の設定違い %5</source>
        <translation>In time %1   late %2   too early %3   missed %4   wrong late-night setting %5</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>%1 まで あと %2 秒</source>
        <translation>%1 in %2 s</translation>
    </message>
    <message>
        <source>%1 に到着しています（%2 秒経過）</source>
        <translation>Arrived at %1 (%2 s ago)</translation>
    </message>
</context>
<context>
    <name>Timing</name>
    <message>
        <source>%1 行目: 停留所の行と秒数として読めません（%2）</source>
        <translation>line %1: not a stop row and a number of seconds (%2)</translation>
    </message>
    <message>
        <source>%1 行目: %2 秒は 1 日（%3 秒）より長いため使いません</source>
        <translation>line %1: %2 s is longer than a day (%3 s) and is not used</translation>
    </message>
    <message>
        <source>時刻ファイルが大きすぎます（4 MiB まで）</source>
        <translation>The timing file is too large (4 MiB at most)</translation>
    </message>
</context>
<context>
    <name>RecordDialog</name>
    <message>
        <source>運行を録画</source>
        <translation>Record a run</translation>
    </message>
    <message>
        <source>区間</source>
        <translation>Section</translation>
    </message>
    <message>
        <source>系統:</source>
        <translation>Route:</translation>
    </message>
    <message>
        <source>運賃表示器と液晶表示器</source>
        <translation>Fare board and LCD board</translation>
    </message>
    <message>
        <source>運賃表示器</source>
        <translation>Fare board</translation>
    </message>
    <message>
        <source>液晶表示器</source>
        <translation>LCD board</translation>
    </message>
    <message>
        <source>映す表示器:</source>
        <translation>Boards to show:</translation>
    </message>
    <message>
        <source>表示器の大きさ × 倍率</source>
        <translation>Board size × factor</translation>
    </message>
    <message>
        <source> 倍</source>
        <translation> ×</translation>
    </message>
    <message>
        <source>画像の大きさ:</source>
        <translation>Picture size:</translation>
    </message>
    <message>
        <source>毎秒のコマ数:</source>
        <translation>Frames per second:</translation>
    </message>
    <message>
        <source>緑（クロマキー）</source>
        <translation>Green (chroma key)</translation>
    </message>
    <message>
        <source>青（クロマキー）</source>
        <translation>Blue (chroma key)</translation>
    </message>
    <message>
        <source>灰色の枠</source>
        <translation>Grey frame</translation>
    </message>
    <message>
        <source>背景:</source>
        <translation>Background:</translation>
    </message>
    <message>
        <source>停留所の時間を放送の長さまで縮める</source>
        <translation>Shorten each stop to its announcements&apos; length</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>動画の保存先</source>
        <translation>Save the video as</translation>
    </message>
    <message>
        <source>動画 (*.mp4 *.webm *.mkv)</source>
        <translation>Videos (*.mp4 *.webm *.mkv)</translation>
    </message>
    <message>
        <source>保存先:</source>
        <translation>Save as:</translation>
    </message>
    <message>
        <source>.mp4（H.264）と .webm（VP9）は共有用、.mkv（FFV1）は劣化のない編集用です。
字幕（.vtt、.srt）と出来事の一覧（.events.csv）を同じフォルダに書きます。</source>
        <translation>.mp4 (H.264) and .webm (VP9) are for sharing, .mkv (FFV1) is lossless for editing.
Subtitles (.vtt, .srt) and the list of events (.events.csv) are written to the same folder.</translation>
    </message>
    <message>
        <source>録画開始</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>録画を中止しますか？</source>
        <translation>Cancel the recording?</translation>
    </message>
    <message>
        <source>系統の番号を入れてください。</source>
        <translation>Enter the route number.</translation>
    </message>
    <message>
        <source>保存先のファイル名は .mp4、.webm、.mkv のどれかで終えてください。</source>
        <translation>End the file name with .mp4, .webm or .mkv.</translation>
    </message>
    <message>
        <source>%1 はもうあります。置き換えますか？</source>
        <translation>%1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>準備しています...</source>
        <translation>Preparing...</translation>
    </message>
    <message>
        <source>停留所 %1 / %2、動画 %3 秒</source>
        <translation>Stop %1 / %2, video %3 s</translation>
    </message>
    <message>
        <source>録画できませんでした</source>
        <translation>Recording failed</translation>
    </message>
    <message>
        <source>録画できませんでした。</source>
        <translation>The run could not be recorded.</translation>
    </message>
    <message>
        <source>中止しました</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>Recorder</name>
    <message>
        <source>運賃表示器がありません</source>
        <translation>There is no fare board</translation>
    </message>
    <message>
        <source>透過（--background alpha）は PNG 連番で書き出します。書き出し先を拡張子のないフォルダの名前にしてください（GStreamer の VP9 エンコーダーは透過を書けません）</source>
        <translation>Transparency (--background alpha) is written as a PNG sequence: give a folder name without an extension as the output (GStreamer&apos;s VP9 encoder cannot write transparency)</translation>
    </message>
    <message>
        <source>動画のファイル名は .webm、.mp4、.mkv のどれかで終えてください: %1</source>
        <translation>End the video file name with .webm, .mp4 or .mkv: %1</translation>
    </message>
    <message>
        <source>動画のファイル名は .webm、.mp4、.mkv のどれかで終えるか、PNG 連番のフォルダーの名前（拡張子なし）にしてください: %1</source>
        <translation>End the video file name with .webm, .mp4 or .mkv, or give the name of a folder for PNG pictures (no extension): %1</translation>
    </message>
    <message>
        <source>書き出し先のフォルダがありません: %1</source>
        <translation>The output folder does not exist: %1</translation>
    </message>
    <message>
        <source>録画に GStreamer を使えません（%1）</source>
        <translation>GStreamer cannot be used for recording (%1)</translation>
    </message>
    <message>
        <source>%1 にできません（%2）</source>
        <translation>Cannot make %1 (%2)</translation>
    </message>
    <message>
        <source>音声合成（open_jtalk、辞書、声）が使えません</source>
        <translation>Speech synthesis (open_jtalk, its dictionary, a voice) is not available</translation>
    </message>
    <message>
        <source>録画を中止しました</source>
        <translation>The recording was cancelled</translation>
    </message>
    <message>
        <source>系統 %1 区間 %2 を設定できません</source>
        <translation>Cannot set route %1 section %2</translation>
    </message>
    <message>
        <source>区間 %1 から先に停留所がありません</source>
        <translation>There are no stops after section %1</translation>
    </message>
    <message>
        <source>停留所を進められません</source>
        <translation>Cannot step to the next stop</translation>
    </message>
    <message>
        <source>%1 を書き込めません（%2）</source>
        <translation>Cannot write %1 (%2)</translation>
    </message>
    <message>
        <source>--board: seg、lcd、both のどれかを指定してください</source>
        <translation>--board: give seg, lcd or both</translation>
    </message>
    <message>
        <source>--background: green、blue、alpha、frame のどれかを指定してください</source>
        <translation>--background: give green, blue, alpha or frame</translation>
    </message>
    <message>
        <source>--fps: 24、25、30、50、59.94、60 のどれかを指定してください</source>
        <translation>--fps: give 24, 25, 30, 50, 59.94 or 60</translation>
    </message>
    <message>
        <source>--size: 幅x高さ（16 から 7680x4320 までの偶数、例 1920x1080）を指定してください</source>
        <translation>--size: give WIDTHxHEIGHT (even numbers from 16 to 7680x4320, e.g. 1920x1080)</translation>
    </message>
    <message>
        <source>録画はもう動いています</source>
        <translation>A recording is already running</translation>
    </message>
    <message>
        <source>停留所 %1 / %2（%3 秒）</source>
        <translation>Stop %1 / %2 (%3 s)</translation>
    </message>
    <message>
        <source>音声合成（open_jtalk、辞書、声）が使えないため、放送なしで録画します</source>
        <translation>Speech synthesis (open_jtalk, its dictionary, a voice) is not available: recording without announcements</translation>
    </message>
    <message>
        <source>%1 に %2 コマ（%3 秒）、放送 %4 行を録画しました</source>
        <translation>Recorded %2 frames (%3 s) and %4 announcement lines to %1</translation>
    </message>
    <message>
        <source>フォルダを作れません: %1</source>
        <translation>Cannot make the folder: %1</translation>
    </message>
    <message>
        <source>sound.wav を書き込めません（%1）</source>
        <translation>Cannot write sound.wav (%1)</translation>
    </message>
    <message>
        <source>sound.wav が大きすぎます（4 GiB まで）</source>
        <translation>sound.wav is too large (4 GiB at most)</translation>
    </message>
    <message>
        <source>sound.wav を書き終えられません（%1）</source>
        <translation>Cannot finish writing sound.wav (%1)</translation>
    </message>
</context>
<context>
    <name>CaptureView</name>
    <message>
        <source>撮影用表示</source>
        <translation>Display for filming</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>画像を保存(&amp;S)...</source>
        <translation>&amp;Save picture...</translation>
    </message>
    <message>
        <source>連番画像を書き出す(&amp;E)...</source>
        <translation>&amp;Export picture sequence...</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>倍率(&amp;Z)</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>%1倍</source>
        <translation>%1×</translation>
    </message>
    <message>
        <source>背景(&amp;B)</source>
        <translation>&amp;Background</translation>
    </message>
    <message>
        <source>表示器の枠のみ</source>
        <translation>Board&apos;s frame only</translation>
    </message>
    <message>
        <source>緑（クロマキー用）</source>
        <translation>Green (for chroma key)</translation>
    </message>
    <message>
        <source>青（クロマキー用）</source>
        <translation>Blue (for chroma key)</translation>
    </message>
    <message>
        <source>表示器(&amp;D)</source>
        <translation>Boar&amp;ds</translation>
    </message>
    <message>
        <source>運賃表示器</source>
        <translation>Fare board</translation>
    </message>
    <message>
        <source>液晶表示器</source>
        <translation>LCD board</translation>
    </message>
    <message>
        <source>両方</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>常に手前に表示(&amp;T)</source>
        <translation>Always on &amp;top</translation>
    </message>
    <message>
        <source>メニューバーを隠す(&amp;H)</source>
        <translation>&amp;Hide the menu bar</translation>
    </message>
    <message>
        <source>画面に収まるよう %1 倍で表示しています（保存と書き出しは %2 倍）</source>
        <translation>shown at %1× to fit the screen (saved and exported at %2×)</translation>
    </message>
    <message>
        <source>連番画像を書き出す</source>
        <translation>Export picture sequence</translation>
    </message>
    <message>
        <source>連番画像を書き出しています。書き出しを中止して終了しますか？</source>
        <translation>A picture sequence is being exported. Stop the export and quit?</translation>
    </message>
    <message>
        <source>連番画像を書き出しています。書き出しを中止して閉じますか？</source>
        <translation>A picture sequence is being exported. Stop the export and close?</translation>
    </message>
    <message>
        <source>画像を保存</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>画像を保存できませんでした。</source>
        <translation>The picture could not be saved.</translation>
    </message>
    <message>
        <source>連番画像を書き出しています。中止しますか？</source>
        <translation>A picture sequence is being exported. Stop it?</translation>
    </message>
    <message>
        <source> コマ/秒</source>
        <translation> frames/s</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>書き出し先のフォルダ</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <source>コマ数:</source>
        <translation>Frame rate:</translation>
    </message>
    <message>
        <source>長さ:</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>書き出し先:</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>今の倍率・背景・表示器で frame_00001.png から順に書き出します。</source>
        <translation>Writes frame_00001.png onwards at the current factor, background and boards.</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>フォルダを作れません: %1</source>
        <translation>Cannot make the folder: %1</translation>
    </message>
    <message>
        <source>フォルダに前の連番画像が %1 枚あります。消してから書き出しますか？</source>
        <translation>The folder holds %1 pictures of an earlier sequence. Delete them and export?</translation>
    </message>
    <message>
        <source>連番画像 %1 / %2</source>
        <translation>picture %1 / %2</translation>
    </message>
    <message>
        <source>書き出した画像: %1 枚（途中までの画像は残していません）</source>
        <translation>Pictures written: %1 (none of the unfinished sequence is kept)</translation>
    </message>
    <message>
        <source>連番画像の書き出しを中止しました。画像を作るのが追いつきません。</source>
        <translation>The picture sequence export was stopped: the pictures cannot be made fast enough.</translation>
    </message>
    <message>
        <source>コマ数か倍率を下げてください（今は %1 コマ/秒・%2 倍）。</source>
        <translation>Lower the frame rate or the factor (now %1 frames/s at %2×).</translation>
    </message>
    <message>
        <source>連番画像の書き出しを中止しました。ディスクがいっぱいか、書き込めません。</source>
        <translation>The picture sequence export was stopped: the disk is full or cannot be written.</translation>
    </message>
    <message>
        <source>画像を作れませんでした（%1）</source>
        <translation>The picture could not be made (%1)</translation>
    </message>
    <message>
        <source>%1 を書き込めませんでした（%2）</source>
        <translation>Could not write %1 (%2)</translation>
    </message>
    <message>
        <source>前の連番画像 %1 を消せません</source>
        <translation>Cannot delete the earlier picture %1</translation>
    </message>
    <message>
        <source>%1 コマ/秒・%2 倍の画像を作るのが、このコンピューターでは追いつきません</source>
        <translation>This computer cannot make pictures at %1 frames/s and %2× fast enough</translation>
    </message>
</context>
<context>
    <name>HomeStart</name>
    <message>
        <source>Tarvel はすでに起動しています</source>
        <translation>Tarvel is already running</translation>
    </message>
    <message>
        <source>設定フォルダー: %1%2</source>
        <translation>Settings folder: %1%2</translation>
    </message>
    <message>
        <source>（プロセス %1）</source>
        <translation> (process %1)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>起動中のウィンドウを手前に出しました。</source>
        <translation>The running program has been brought to the front.</translation>
    </message>
    <message>
        <source>路線データのフォルダー %1 に入れません</source>
        <translation>Cannot enter the route data folder %1</translation>
    </message>
</context>
<context>
    <name>DataIo</name>
    <message>
        <source>指定した系統のデータがありません...</source>
        <translation>There is no data for the route given...</translation>
    </message>
    <message>
        <source>指定した系統はデータの数が0(未登録)の可能性があります...</source>
        <translation>The route given may have no data (0 entries, not registered)...</translation>
    </message>
    <message>
        <source>指定した区間はデータの数よりも多いです...</source>
        <translation>The section given is beyond the number of entries...</translation>
    </message>
    <message>
        <source>解決法：正しい区間を入力して下さい.</source>
        <translation>What to do: enter a valid section.</translation>
    </message>
    <message>
        <source>指定した系統はデータの数が多すぎます(301件まで)...</source>
        <translation>The route given has too many entries (301 at most)...</translation>
    </message>
    <message>
        <source>解決法：停留所の数を301以下にして下さい.</source>
        <translation>What to do: make the number of stops 301 or fewer.</translation>
    </message>
    <message>
        <source>区間は 1〜%1</source>
        <translation>Sections: 1 to %1</translation>
    </message>
    <message>
        <source>この系統には区間がありません（停留所が 2 つ未満）</source>
        <translation>This route has no sections (fewer than 2 stops)</translation>
    </message>
    <message>
        <source>%1 のフォルダーがありません（フォルダー: %2）</source>
        <translation>The folder of %1 does not exist (folder: %2)</translation>
    </message>
    <message>
        <source>%1 がありません（フォルダー: %2）</source>
        <translation>%1 does not exist (folder: %2)</translation>
    </message>
</context>
<context>
    <name>AnnouncementExport</name>
    <message>
        <source>%1 がありません</source>
        <translation>%1 does not exist</translation>
    </message>
    <message>
        <source>MIDI の音色（General MIDI サウンドフォント）がありません</source>
        <translation>There are no MIDI instruments (a General MIDI sound font)</translation>
    </message>
    <message>
        <source>%1 を読めません（%2）</source>
        <translation>Cannot read %1 (%2)</translation>
    </message>
    <message>
        <source>一時ファイルに書き込めません（%1）</source>
        <translation>Cannot write a temporary file (%1)</translation>
    </message>
    <message>
        <source>GStreamer を使えません</source>
        <translation>GStreamer cannot be used</translation>
    </message>
    <message>
        <source>GStreamer を使えません（%1）</source>
        <translation>GStreamer cannot be used (%1)</translation>
    </message>
    <message>
        <source>以前の書き出しの %1 を消せません</source>
        <translation>Cannot delete %1 of the earlier export</translation>
    </message>
    <message>
        <source>%1 を置けません</source>
        <translation>Cannot put %1 in place</translation>
    </message>
    <message>
        <source>フォルダを作れません: %1</source>
        <translation>Cannot make the folder: %1</translation>
    </message>
    <message>
        <source>フォルダに書き込めません: %1（%2）</source>
        <translation>Cannot write to the folder: %1 (%2)</translation>
    </message>
    <message>
        <source>list.csv を書き込めませんでした（%1）</source>
        <translation>Could not write list.csv (%1)</translation>
    </message>
    <message>
        <source>放送ファイル %1 を読めません</source>
        <translation>Cannot read the announcement file %1</translation>
    </message>
    <message>
        <source>音声合成（open_jtalk、辞書、声）が使えません</source>
        <translation>Speech synthesis (open_jtalk, its dictionary, a voice) is not available</translation>
    </message>
    <message>
        <source>%1 行を %2 に書き出しました（all.wav %3 ms）</source>
        <translation>Wrote %1 lines to %2 (all.wav %3 ms)</translation>
    </message>
    <message>
        <source>放送を書き出す</source>
        <translation>Export announcements</translation>
    </message>
    <message>
        <source>系統を設定してから書き出してください（放送ファイルが読まれていません）。</source>
        <translation>Set a route before exporting (no announcement file has been read).</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>書き出し先のフォルダ</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <source> ミリ秒</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>書き出し先:</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>all.wav の行の間:</source>
        <translation>Between the lines of all.wav:</translation>
    </message>
    <message>
        <source>%1 行を 001.wav からの番号付きファイル、list.csv、all.wav に書き出します。
フォルダに前の書き出しがあれば、すべて書き終えたときに新しいものと入れ替えます。</source>
        <translation>Writes %1 lines as numbered files from 001.wav on, list.csv and all.wav.
An earlier export in the folder is replaced by the new one once everything is written.</translation>
    </message>
    <message>
        <source>書き出す</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>書き出せませんでした。</source>
        <translation>The announcements could not be exported.</translation>
    </message>
    <message>
        <source>放送を書き出しています...</source>
        <translation>Exporting the announcements...</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>中止しています...</source>
        <translation>Stopping...</translation>
    </message>
    <message>
        <source>%1 行を書き出しました。</source>
        <translation>Wrote %1 lines.</translation>
    </message>
    <message>
        <source>書き出しを中止しました。フォルダは書き出しの前のままです。</source>
        <translation>The export was stopped. The folder is as it was before the export.</translation>
    </message>
    <message>
        <source>WAV ファイルではありません</source>
        <translation>Not a WAV file</translation>
    </message>
    <message>
        <source>WAV の形式が読めません</source>
        <translation>The WAV format cannot be read</translation>
    </message>
    <message>
        <source>16 ビット PCM の WAV ではありません</source>
        <translation>Not a 16-bit PCM WAV</translation>
    </message>
    <message>
        <source>WAV に音のデータがありません</source>
        <translation>The WAV has no sound data</translation>
    </message>
    <message>
        <source>%1 を開けません</source>
        <translation>Cannot open %1</translation>
    </message>
    <message>
        <source>%1 を書き込めませんでした（%2）</source>
        <translation>Could not write %1 (%2)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Tarvel 運賃表示器シミュレーター

集中操作盤のキー（どのボタンにフォーカスがあっても、そのボタンが使えるときだけ）:
  0〜9 テンキー   R 系統   S 区間   Enter リセット
  → PageDown データ送り   ← PageUp データ戻し
  C 表示消去   N 深夜料金   F5 F6 F7 バックライト OFF ON1 ON2
  + 放送の送り   - 放送の戻し   * 放送の■（テンキーの + - * も）
  M まもなく   T ただいま停車（液晶表示器の案内、運賃表示器にフォーカスがあるときも）</source>
        <translation>Tarvel fare board simulator

Keys of the control panel (whichever button has the focus, only while that button can be used):
  0-9 keypad   R route   S section   Enter reset
  → PageDown step forward   ← PageUp step back
  C clear display   N late-night fare   F5 F6 F7 backlight OFF ON1 ON2
  + next announcement   - previous announcement   * announcement ■ (also + - * on the keypad)
  M approaching   T now stopping (the LCD board's guidance; also while the fare board has the focus)</translation>
    </message>
    <message>
        <source>このヘルプを表示します。</source>
        <translation>Shows this help.</translation>
    </message>
    <message>
        <source>この回だけローカルサーバー（リモート操作盤とイベント配信）をポート N で開きます。この PC からのみ接続でき、アクセスキーは不要です。設定には保存しません。</source>
        <translation>Opens the local server (remote panel and event stream) on port N for this run only. Only this PC can connect, without an access key. Not saved in the settings.</translation>
    </message>
    <message>
        <source>画面の言語 ja（日本語、既定）または en（English）。なければデスクトップの言語が英語のとき English。</source>
        <translation>The language of the windows: ja (Japanese, the default) or en (English). Without it, English when the desktop&apos;s language is English.</translation>
    </message>
    <message>
        <source>系統 ROUTE の放送（放送フォルダの ROUTEtp.csv、または tp.csv ファイルの場所）を音声にして OUTDIR に書き出します（001.wav…、list.csv、all.wav）。</source>
        <translation>Speaks route ROUTE&apos;s announcements (ROUTEtp.csv in the announcement folder, or the path of a tp.csv file) into OUTDIR (001.wav..., list.csv, all.wav).</translation>
    </message>
    <message>
        <source>all.wav の行と行の間の無音（ミリ秒、既定 1000）。</source>
        <translation>The silence between the lines of all.wav (milliseconds, default 1000).</translation>
    </message>
    <message>
        <source>系統 ROUTE の運行を区間から終点まで、時刻表（ROUTEjikoku.csv、なければ停留所ごとの既定の時間）のとおりに録画し、映像と音を一つの動画 OUT（.webm、.mp4、.mkv）に書き出します。字幕（.vtt、.srt）と出来事の一覧（.events.csv）を横に書きます。画面は要りません。</source>
        <translation>Records a run of route ROUTE from its section to the last stop on its timetable (ROUTEjikoku.csv, else the default time per stop), picture and sound in one video OUT (.webm, .mp4, .mkv), with subtitles (.vtt, .srt) and the list of events (.events.csv) beside it. Needs no display.</translation>
    </message>
    <message>
        <source>--record: 区間（既定 1）。</source>
        <translation>--record: the section (default 1).</translation>
    </message>
    <message>
        <source>--record: 映す表示器 seg（運賃表示器）、lcd（液晶表示器）、both（並べて、既定）。</source>
        <translation>--record: the boards shown: seg (fare board), lcd (LCD board), both (side by side, the default).</translation>
    </message>
    <message>
        <source>--record: 表示器の拡大倍率 1..8（--size がなければ画像は表示器の大きさ×N）。</source>
        <translation>--record: the boards&apos; enlargement 1..8 (without --size the picture is the boards&apos; size × N).</translation>
    </message>
    <message>
        <source>--record: 毎秒のコマ数 24、25、30（既定）、50、59.94、60。</source>
        <translation>--record: frames per second 24, 25, 30 (default), 50, 59.94, 60.</translation>
    </message>
    <message>
        <source>--record: 画像の大きさ（例 1920x1080、3840x2160）。表示器は中央に置きます。--scale も --size もなければ 1920x1080。</source>
        <translation>--record: the picture size (e.g. 1920x1080, 3840x2160), the boards in its centre. Without --scale and --size, 1920x1080.</translation>
    </message>
    <message>
        <source>--record: 表示器の周り green（既定）、blue、frame（灰色の枠）、alpha（透過）。</source>
        <translation>--record: around the boards green (default), blue, frame (grey frame), alpha (transparent).</translation>
    </message>
    <message>
        <source>--record: 停留所ごとの時間を放送が終わるまで（と 2 秒）に縮めます。</source>
        <translation>--record: shortens each stop to the end of its announcements (and 2 s).</translation>
    </message>
    <message>
        <source>GTFS リアルタイムの車両位置 URL を取得して、実際の車両に合わせて運行します（--route が必要、API キーは環境変数 TARVEL_LIVE_KEY、ヘッダー名は 584.ini の [live] keyHeader）。</source>
        <translation>Fetches the GTFS Realtime vehicle positions at URL and runs with the real vehicle (needs --route; the API key in the environment variable TARVEL_LIVE_KEY, the header&apos;s name in 584.ini&apos;s [live] keyHeader).</translation>
    </message>
    <message>
        <source>--live で運行する系統番号（GTFS から取り込んだ系統）。</source>
        <translation>The route number run with --live (a route imported from GTFS).</translation>
    </message>
    <message>
        <source>--live で合わせる車両の ID（省略時は一覧から選びます）。</source>
        <translation>The ID of the vehicle --live follows (without it, chosen from the list).</translation>
    </message>
    <message>
        <source>設定（584.in4、584.ini）と路線データをフォルダー DIR に置きます（持ち運び用・試験用。環境変数 TARVEL_DATA_DIR でも指定できます）。</source>
        <translation>Keeps the settings (584.in4, 584.ini) and the route data in folder DIR (for a portable copy or testing; also the environment variable TARVEL_DATA_DIR).</translation>
    </message>
    <message>
        <source>--export-announcements の書き出し先のフォルダ。</source>
        <translation>The output folder of --export-announcements.</translation>
    </message>
    <message>
        <source>--record の動画ファイル。</source>
        <translation>The video file of --record.</translation>
    </message>
    <message>
        <source>--lang: ja か en を指定してください</source>
        <translation>--lang: give ja or en</translation>
    </message>
    <message>
        <source>使い方: 584 --export-announcements ROUTE OUTDIR [--pause MS]</source>
        <translation>Usage: 584 --export-announcements ROUTE OUTDIR [--pause MS]</translation>
    </message>
    <message>
        <source>--pause: 0 から 600000 までのミリ秒を指定してください</source>
        <translation>--pause: give milliseconds from 0 to 600000</translation>
    </message>
    <message>
        <source>使い方: 584 --record ROUTE OUT [--section S] [--board seg|lcd|both] [--scale N] [--fps F] [--size WxH] [--background green|blue|alpha|frame] [--speed-up]</source>
        <translation>Usage: 584 --record ROUTE OUT [--section S] [--board seg|lcd|both] [--scale N] [--fps F] [--size WxH] [--background green|blue|alpha|frame] [--speed-up]</translation>
    </message>
    <message>
        <source>--section: 1 から 300 までの区間を指定してください</source>
        <translation>--section: give a section from 1 to 300</translation>
    </message>
    <message>
        <source>--scale: 1 から 8 までの倍率を指定してください</source>
        <translation>--scale: give a factor from 1 to 8</translation>
    </message>
    <message>
        <source>584: 使えない引数です: %1</source>
        <translation>584: arguments not used: %1</translation>
    </message>
    <message>
        <source>--remote-port: 1 から 65535 までのポート番号を指定してください</source>
        <translation>--remote-port: give a port number from 1 to 65535</translation>
    </message>
    <message>
        <source>使い方: 584 --live URL --route N [--vehicle ID]</source>
        <translation>Usage: 584 --live URL --route N [--vehicle ID]</translation>
    </message>
    <message>
        <source>--route: 5 桁までの系統番号を指定してください</source>
        <translation>--route: give a route number of up to 5 digits</translation>
    </message>
    <message>
        <source>--remote-port: ポート %1 でサーバーを開始できません: %2</source>
        <translation>--remote-port: cannot start the server on port %1: %2</translation>
    </message>
</context>
<context>
    <name>TicketPreview</name>
    <message>
        <source>整理券プレビュー機能を使用しない設定です（設定...）</source>
        <translation>The ticket preview is off in the settings (Settings...)</translation>
    </message>
    <message>
        <source>会社の切り替えがない整理券です</source>
        <translation>This ticket has no company choice</translation>
    </message>
    <message>
        <source>使用中の会社:
%1
一覧で未選択のため
最初の会社です</source>
        <translation>Company in use:
%1
none chosen in the list,
so the first one</translation>
    </message>
    <message>
        <source>使用中の会社:
%1</source>
        <translation>Company in use:
%1</translation>
    </message>
</context>
<context>
    <name>SoundNotice</name>
    <message>
        <source>音声出力装置が見つかりません</source>
        <translation>No sound output device was found</translation>
    </message>
    <message>
        <source>
音は鳴りませんが、運行はそのまま続けられます（README「音が出ないとき」）</source>
        <translation>
Nothing is heard, but the trip goes on as usual (README, “When there is no sound”)</translation>
    </message>
</context>
</TS>
