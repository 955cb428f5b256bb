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
        <translation>Section</translation>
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
