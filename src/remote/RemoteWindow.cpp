// The local server's settings window.
#include "remote/RemoteWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Barcode.h"
#include "platform/MsgBox.h"
#include "remote/Remote.h"

namespace remote {

// Builds the dialog that edits the local server's settings and shows how to reach it. The
// constructor fills the controls from load(), and edits stay in the controls until the apply
// button hands them to Service::apply(). refresh() goes the other way, drawing status, addresses,
// key and QR code from the service; it runs at construction, on Service::changed and when the
// reveal button flips revealed_. Applying settings or renewing the key does not redraw anything by
// itself: the labels follow only through that signal.
QImage RemoteWindow::qrCode(const QString& url, int modulePixels, QString* why) {
  const QImage q = barcode::encode(BARCODE_QRCODE, url.toUtf8(), why);
  if (q.isNull()) return q;
  // Whole-number scaling without smoothing keeps the module edges sharp for a scanner: an image of
  // 29 by 29 at 4 pixels a module becomes 116 by 116.
  return q.scaled(q.size() * modulePixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

RemoteWindow::RemoteWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("スマートフォンから操作"));
  // Closing deletes the window, so it must be created with new, and a plain pointer kept to it is
  // dead afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumWidth(560);
  const Settings s = load();

  chkEnabled = new QCheckBox(tr("ローカルサーバーを使う（プログラムの起動時にも開始します）"));
  chkEnabled->setChecked(s.enabled);
  spnPort = new QSpinBox;
  spnPort->setRange(1, 65535);
  // The range is set first, so a stored port outside it is clamped here: 0 shows as 1.
  spnPort->setValue(s.port);
  chkOthers = new QCheckBox(tr("同じネットワークの他の機器からの接続を許可する"));
  chkOthers->setChecked(s.allowOthers);
  chkOthers->setToolTip(tr("オフのときはこの PC からだけ接続できます。オンのときはアクセスキーが必要です。"));
  cboInterface = new QComboBox;
  cboInterface->addItem(tr("すべてのネットワーク"), QString());
  // An empty name is the entry for all networks added just above, so it counts as listed from the
  // start.
  bool listed = s.interfaceName.isEmpty();
  for (const NetworkInterface& n : Service::instance().interfaces()) {
    cboInterface->addItem(tr("%1（%2）").arg(n.label, n.addresses.join(tr("、"))), n.name);
    listed = listed || n.name == s.interfaceName;
  }
  if (!listed)  // kept as chosen while it is away (a cable out, an adapter not plugged in)
    cboInterface->addItem(tr("%1（見つかりません）").arg(s.interfaceName), s.interfaceName);
  // The lookup goes by the stored name, not the visible label; it finds an entry because a missing
  // name was appended above.
  cboInterface->setCurrentIndex(cboInterface->findData(s.interfaceName));
  cboInterface->setToolTip(
      tr("他の機器からの接続を待ち受けるネットワークです。選んだネットワークのアドレスだけで待ち受けます。"));
  chkAnyPeer =
      new QCheckBox(tr("家庭や職場の LAN 以外（インターネットなど）の機器からの接続も許可する（おすすめしません）"));
  chkAnyPeer->setChecked(s.anyPeer);
  chkAnyPeer->setToolTip(
      tr("オフのときは、プライベートアドレス（192.168.x.x、10.x.x.x、172.16〜31.x.x、fd00::/8 など）と"
         "リンクローカルアドレスの機器だけが接続できます。VPN などで他のアドレスから使うときだけオンにしてください。"));
  // Greys out what matters only with other devices. The greyed controls keep their values, and
  // applySettings() still takes them over.
  auto othersChanged = [this] {
    cboInterface->setEnabled(chkOthers->isChecked());
    chkAnyPeer->setEnabled(chkOthers->isChecked());
  };
  connect(chkOthers, &QCheckBox::toggled, this, othersChanged);
  // chkOthers got its value before the connection existed, so the first state has to be set by
  // hand.
  othersChanged();
  cmdApply = new QPushButton(tr("適用"));

  lblStatus = new QLabel;
  lblStatus->setWordWrap(true);
  lblAddress = new QLabel;
  lblAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblKey = new QLabel;
  lblKey->setTextInteractionFlags(Qt::TextSelectableByMouse);
  picQr = new QLabel;
  picQr->setAlignment(Qt::AlignCenter);
  picQr->setMinimumSize(200, 200);
  cmdReveal = new QPushButton;
  cmdRenew = new QPushButton(tr("アクセスキーを作り直す"));
  cmdRenew->setToolTip(tr("今のキーで接続している機器は接続できなくなります。"));
  auto* close = new QPushButton(tr("閉じる"));

  auto* form = new QFormLayout;
  form->addRow(chkEnabled);
  form->addRow(tr("ポート番号："), spnPort);
  form->addRow(chkOthers);
  form->addRow(tr("ネットワーク："), cboInterface);
  form->addRow(chkAnyPeer);
  auto* applyRow = new QHBoxLayout;
  applyRow->addStretch();
  applyRow->addWidget(cmdApply);
  form->addRow(applyRow);
  form->addRow(tr("状態："), lblStatus);
  form->addRow(tr("アドレス："), lblAddress);
  form->addRow(tr("アクセスキー："), lblKey);
  auto* keyButtons = new QHBoxLayout;
  keyButtons->addWidget(cmdReveal);
  keyButtons->addWidget(cmdRenew);
  keyButtons->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(close);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(keyButtons);
  v->addWidget(picQr);
  v->addLayout(bottom);

  connect(cmdApply, &QPushButton::clicked, this, &RemoteWindow::applySettings);
  connect(cmdReveal, &QPushButton::clicked, this, [this] {
    revealed_ = !revealed_;
    refresh();
  });
  connect(cmdRenew, &QPushButton::clicked, this, [this] {
    if (MsgBox(tr("アクセスキーを作り直しますか？\r\n今のキーで接続している機器は接続できなくなります。"),
               mb::YesNo | mb::Question, windowTitle()) != mb::Yes)
      return;
    Service::instance().renewKey();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // With this as the receiver, Qt drops the connection when the window is deleted, so the service
  // cannot call into a closed one.
  connect(&Service::instance(), &Service::changed, this, &RemoteWindow::refresh);
  refresh();
}

void RemoteWindow::applySettings() {
  Settings s = load();  // keeps what the window does not show (the key on the loopback address)
  s.enabled = chkEnabled->isChecked();
  s.port = spnPort->value();
  s.allowOthers = chkOthers->isChecked();
  s.interfaceName = cboInterface->currentData().toString();
  s.anyPeer = chkAnyPeer->isChecked();
  Service::instance().apply(s);
}

void RemoteWindow::refresh() {
  Service& svc = Service::instance();
  lblStatus->setText(svc.status());
  const QStringList urls = svc.urls();
  const QString key = svc.key();
  // An empty key counts as not hidden. That also keeps masked() from replacing an empty string,
  // which would put dots between all the characters.
  const bool hidden = !revealed_ && !key.isEmpty();
  // The key is a secret: on a shared or streamed screen it stays hidden until asked for.
  auto masked = [&](QString u) { return hidden ? u.replace(key, QString(8, u'●')) : u; };
  QStringList shown;
  for (const QString& u : urls) shown << masked(u);
  lblAddress->setText(urls.isEmpty() ? tr("（停止中）") : shown.join(QLatin1Char('\n')));
  lblKey->setText(key.isEmpty() ? tr("不要（この PC からのみ）") : masked(key));
  cmdReveal->setText(revealed_ ? tr("キーと QR コードを隠す") : tr("キーと QR コードを表示"));
  cmdReveal->setEnabled(!key.isEmpty());
  // Goes by the stored settings, not the check boxes: ticking chkOthers alone does not enable the
  // button.
  cmdRenew->setEnabled(load().allowOthers || load().keyOnLoopback);
  QString why;
  // Only the first address is drawn, and only while revealed, since the address can contain the
  // key. why stays empty when no drawing was tried, which tells the two branches without a picture
  // apart.
  const QImage qr = !key.isEmpty() && revealed_ && !urls.isEmpty() ? qrCode(urls.first(), 4, &why) : QImage();
  if (!qr.isNull()) {
    picQr->setPixmap(QPixmap::fromImage(qr));
    picQr->setToolTip(urls.first());
  } else if (!why.isEmpty()) {
    picQr->clear();
    picQr->setText(tr("QR コードを描けません：") + why);
    picQr->setToolTip(QString());
  } else {
    picQr->clear();
    picQr->setText(key.isEmpty() ? tr("他の機器から使うには「同じネットワークの他の機器からの接続を許可する"
                                      "」を\nオンにして「適用」を押してください。")
                                 : tr("QR コードは「キーと QR コードを表示」で出ます。"));
    // The tooltip must go as well: after a reveal it still holds the full address, which would
    // show the key while the labels hide it.
    picQr->setToolTip(QString());
  }
}
}  // namespace remote
