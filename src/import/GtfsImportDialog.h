// "GTFSから取り込み": the dialog that turns a feed's route into a route of the simulator, reached
// from the control panel's right-click menu.
#pragma once
#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "import/GtfsFeed.h"
#include "import/GtfsImport.h"

class QCheckBox;
class QDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class GtfsImportDialog : public QDialog {
  Q_OBJECT
 public:
  explicit GtfsImportDialog(QWidget* parent = nullptr);
  ~GtfsImportDialog() override;

  // Reads the feed (a zip or a folder) in the background; loaded() follows.
  void openFeed(const QString& path);
  bool isLoading() const { return loading_; }
  // Chooses a pattern by its trip (what a click in the list does); false when the list has none.
  bool choose(const QString& tripId);
  // The trips of the patterns listed, in the list's order.
  QStringList listedTrips() const;
  // Writes the files of the chosen pattern as the route number in the box, into the folders of
  // the options, and tells which route and section to key. False when nothing was written.
  bool importChosen();
  // 「この系統で運行開始」: imports as importChosen() does, then sets the route (section 1) through the
  // trip, as リセット would; false when nothing was written or the route was not set.
  bool importAndStart();
  const gtfsimport::Result& result() const { return result_; }
  // Asks before the route's files already there are replaced: the question, the files and what
  // changes; true for 置き換える. Tests install their own.
  using ReplaceAsker = std::function<bool(const QString& question, const QStringList& changes)>;
  static ReplaceAsker setReplaceAsker(ReplaceAsker asker);  // returns the previous one
  // Where the zip and folder choosers open, after the feed read last was lastFeed.
  static QString chooserStart(const QString& lastFeed);

  QLineEdit* feedPath = nullptr;
  QComboBox* serviceDay = nullptr;  // すべての便, 平日, 土曜, 休日, 日付を指定
  QDateEdit* serviceDate = nullptr;  // the date, when 日付を指定 is chosen
  gtfs::ServiceDay chosenDay() const;
  QTreeWidget* routeList = nullptr;
  QTableWidget* stopList = nullptr;
  QTableWidget* fareTable = nullptr;
  QLineEdit* routeNumber = nullptr;
  QLabel* numberHint = nullptr;  // what is missing while the number box is empty
  QCheckBox* replaceUnwritable = nullptr;
  QCheckBox* minorUnits = nullptr;  // fares in another currency as its minor units (cents)
  QComboBox* fareClass = nullptr;   // the class of fares, where a ride has several; hidden otherwise
  QLabel* summary = nullptr;
  QProgressBar* progress = nullptr;
  QPushButton* importButton = nullptr;
  QPushButton* startButton = nullptr;

 signals:
  void loaded(bool ok);

 private:
  void feedLoaded(std::shared_ptr<gtfs::Feed> feed, QStringList errors, QVector<QVector<gtfs::Pattern>> patterns);
  // Fills the route list with the patterns of the feed's routes; false when it lists none.
  void fillList(const QVector<QVector<gtfs::Pattern>>& patterns);
  void dayChanged();
  void rebuild();
  void showResult();
  void chooseFile();
  void chooseFolder();
  void updateButtons();

  QLabel* fareClassLabel_ = nullptr;
  std::shared_ptr<gtfs::Feed> feed_;
  gtfsimport::Result result_;
  QString tripId_;
  QHash<QString, QString> typedNumbers_;  // the number typed for a trip, by its trip_id
  bool loading_ = false;
  bool start_ = false;  // the import is the first half of 「この系統で運行開始」
  QString started_;     // the route number that import may start
  int generation_ = 0;  // the feed being read; a later open makes an earlier result stale
};

namespace gtfsimport {
// Adds "GTFSから取り込み..." to the control panel's right-click menu.
void installPanelMenu();
}  // namespace gtfsimport
