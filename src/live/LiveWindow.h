// 実車に合わせて運行: the live following's window: where the data comes from, the vehicles serving
// the route, the state of following and the log of the steps with their reasons.
#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace live {
class LiveWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LiveWindow(QWidget* parent = nullptr);
  static LiveWindow* instance();  // made at the first call
  // Fills the source from the command line (the key from the environment) and starts.
  void startWith(const QString& url, const QString& vehicle);
  // Shows the window; the first time beside the board.
  void showBesideBoard();

  // Tests and the screenshot tool read these.
  QTreeWidget* vehicleList() const { return list_; }
  QLabel* stateLabel() const { return state_; }
  QPlainTextEdit* logView() const { return log_; }

 private:
  void startClicked();
  void refresh();
  void refreshVehicles();
  void sourceChanged();

  QComboBox* source_;
  QLineEdit *url_, *tripUrl_, *keyHeader_, *key_, *gpsd_;
  QSpinBox* interval_;
  QPushButton *start_, *stop_, *now_, *follow_;
  QTreeWidget* list_;
  QLabel *src_, *vehicle_, *time_, *age_, *distance_, *state_, *why_;
  QPlainTextEdit* log_;
  bool placed_ = false;
};
}  // namespace live
