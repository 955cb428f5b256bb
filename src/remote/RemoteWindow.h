// The window of the local server's settings: on/off, port, other devices, and the address with its
// access key and QR code for a phone, hidden until the operator shows them.
#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace remote {
class RemoteWindow : public QDialog {
  Q_OBJECT
 public:
  explicit RemoteWindow(QWidget* parent = nullptr);

  QCheckBox* chkEnabled = nullptr;
  QSpinBox* spnPort = nullptr;
  QCheckBox* chkOthers = nullptr;
  QComboBox* cboInterface = nullptr;  // the interface listened on for other devices (data: its name)
  QCheckBox* chkAnyPeer = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblAddress = nullptr;
  QLabel* lblKey = nullptr;
  QLabel* picQr = nullptr;
  QPushButton* cmdReveal = nullptr;
  QPushButton* cmdRenew = nullptr;
  QPushButton* cmdApply = nullptr;

  // The picture of the QR code for url (a null picture for an empty url, and with *why
  // set when it cannot be drawn).
  static QImage qrCode(const QString& url, int modulePixels, QString* why = nullptr);

 private:
  void refresh();
  void applySettings();
  bool revealed_ = false;
};
}  // namespace remote
