// The import dialog: the feed is read on a worker thread (the panel keeps running), the route and
// pattern are chosen from a list, the stops and the fare table are previewed, and OK writes the route.
#include "import/GtfsImportDialog.h"
#include "operation/RouteFiles.h"
#include "operation/Trip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <utility>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "import/FeedOpen.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/MsgBox.h"
#include "platform/Window.h"
#include "settings/Options.h"

namespace {
constexpr int kTripRole = Qt::UserRole + 1;

// The question before replacing a route's files: what changes, listed, and 置き換える / 中止.
bool askReplace(const QString& question, const QStringList& changes) {
  QDialog box(QApplication::activeWindow());
  box.setWindowTitle(QCoreApplication::translate("GtfsImportDialog", "GTFSから取り込み"));
  auto* layout = new QVBoxLayout(&box);
  auto* text = new QLabel(question);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* list = new QPlainTextEdit(
      changes.isEmpty()
          ? QCoreApplication::translate("GtfsImportDialog", "運賃表の停留所と運賃は今のものと同じです。")
          : QCoreApplication::translate("GtfsImportDialog", "変わるところ:\n") + changes.join(QLatin1Char('\n')));
  list->setReadOnly(true);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox;
  QPushButton* replace =
      buttons->addButton(QCoreApplication::translate("GtfsImportDialog", "置き換える"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel =
      buttons->addButton(QCoreApplication::translate("GtfsImportDialog", "中止"), QDialogButtonBox::RejectRole);
  cancel->setDefault(true);
  (void)replace;
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  box.resize(520, 320);
  return box.exec() == QDialog::Accepted;
}

GtfsImportDialog::ReplaceAsker& replaceAsker() {
  static GtfsImportDialog::ReplaceAsker asker = askReplace;
  return asker;
}
constexpr int kSectionRole = Qt::UserRole + 2;

QString fareText(int v) {
  if (v == 0) return QString();
  if (v == -1) return QStringLiteral("—");
  return QString::number(v);
}

// What names a route in the list: its number, else its long name, else its id.
QString routeLabel(const gtfs::Route& r) {
  if (!r.shortName.trimmed().isEmpty()) return r.shortName.trimmed();
  if (!r.longName.trimmed().isEmpty()) return r.longName.trimmed();
  return r.id;
}
}  // namespace

GtfsImportDialog::GtfsImportDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("GTFSから取り込み"));
  auto* top = new QVBoxLayout(this);

  auto* feedRow = new QHBoxLayout;
  feedRow->addWidget(new QLabel(tr("フィード:")));
  feedPath = new QLineEdit;
  feedPath->setReadOnly(true);
  feedPath->setPlaceholderText(tr("GTFS / GTFS-JP の zip またはフォルダー"));
  feedRow->addWidget(feedPath, 1);
  auto* zipButton = new QPushButton(tr("zip を選ぶ..."));
  auto* dirButton = new QPushButton(tr("フォルダーを選ぶ..."));
  feedRow->addWidget(zipButton);
  feedRow->addWidget(dirButton);
  top->addLayout(feedRow);

  // The day whose trips are listed.
  auto* dayRow = new QHBoxLayout;
  dayRow->addWidget(new QLabel(tr("運行日:")));
  serviceDay = new QComboBox;
  serviceDay->addItems({tr("すべての便"), tr("平日"), tr("土曜"), tr("休日"), tr("日付を指定")});
  serviceDate = new QDateEdit(QDate::currentDate());
  serviceDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  serviceDate->setCalendarPopup(true);
  serviceDate->setVisible(false);
  dayRow->addWidget(serviceDay);
  dayRow->addWidget(serviceDate);
  dayRow->addStretch(1);
  top->addLayout(dayRow);
  connect(serviceDay, &QComboBox::currentIndexChanged, this, [this] { dayChanged(); });
  connect(serviceDate, &QDateEdit::dateChanged, this, [this] { dayChanged(); });
  connect(zipButton, &QPushButton::clicked, this, &GtfsImportDialog::chooseFile);
  connect(dirButton, &QPushButton::clicked, this, &GtfsImportDialog::chooseFolder);

  progress = new QProgressBar;
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumHeight(10);
  progress->hide();
  top->addWidget(progress);

  auto* split = new QSplitter(Qt::Horizontal);
  routeList = new QTreeWidget;
  routeList->setHeaderLabels({tr("系統 / 便"), tr("行先"), tr("停留所"), tr("便数"), tr("区間"), tr("間隔")});
  routeList->setRootIsDecorated(true);
  // The names take the room left by the counts, which always fit: a long route name or trip id is
  // cut short (the whole of it in its tooltip) rather than pushing the counts out of view.
  routeList->header()->setStretchLastSection(false);
  routeList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  routeList->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  routeList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  routeList->header()->resizeSection(0, 200);
  routeList->setTextElideMode(Qt::ElideMiddle);
  split->addWidget(routeList);

  auto* right = new QSplitter(Qt::Vertical);
  stopList = new QTableWidget(0, 4);
  stopList->setHorizontalHeaderLabels({tr("停留所"), tr("整理券"), tr("読み"), tr("英語")});
  stopList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  stopList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  stopList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  stopList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  right->addWidget(stopList);
  fareTable = new QTableWidget;
  fareTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fareTable->horizontalHeader()->setDefaultSectionSize(38);
  fareTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  right->addWidget(fareTable);
  split->addWidget(right);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  top->addWidget(split, 1);

  summary = new QLabel;
  summary->setWordWrap(true);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(summary);

  auto* form = new QFormLayout;
  routeNumber = new QLineEdit;
  routeNumber->setMaxLength(5);
  routeNumber->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), routeNumber));
  routeNumber->setMaximumWidth(90);
  numberHint = new QLabel;
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(routeNumber);
  numberRow->addWidget(numberHint, 1);
  form->addRow(tr("保存する系統番号:"), numberRow);
  replaceUnwritable = new QCheckBox(tr("Shift_JIS で書けない文字を〓に置き換えて取り込む"));
  form->addRow(replaceUnwritable);
  minorUnits = new QCheckBox(tr("円以外の運賃を補助単位 (セントなど) の整数で取り込む"));
  form->addRow(minorUnits);
  fareClass = new QComboBox;
  fareClassLabel_ = new QLabel(tr("運賃の種類:"));
  form->addRow(fareClassLabel_, fareClass);
  fareClass->hide();
  fareClassLabel_->hide();
  top->addLayout(form);
  connect(replaceUnwritable, &QCheckBox::toggled, this, [this] { rebuild(); });
  connect(minorUnits, &QCheckBox::toggled, this, [this] { rebuild(); });
  connect(fareClass, &QComboBox::activated, this, [this] { rebuild(); });
  connect(routeNumber, &QLineEdit::textChanged, this, [this] { updateButtons(); });
  // What the operator types is the trip's number from then on, whichever trips are looked at.
  connect(routeNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!tripId_.isEmpty()) typedNumbers_.insert(tripId_, text);
  });

  auto* buttons = new QDialogButtonBox;
  importButton = buttons->addButton(tr("取り込む"), QDialogButtonBox::AcceptRole);
  startButton = buttons->addButton(tr("この系統で運行開始"), QDialogButtonBox::ActionRole);
  startButton->setToolTip(tr("取り込んでから、この系統の区間 1 で運行を始めます"));
  buttons->addButton(tr("閉じる"), QDialogButtonBox::RejectRole);
  importButton->setEnabled(false);
  startButton->setEnabled(false);
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (importChosen()) accept();
  });
  connect(startButton, &QPushButton::clicked, this, [this] { importAndStart(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  connect(routeList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item) return;
    // A group (parent route, route, direction) stands for its first pattern.
    while (item->childCount() > 0 && item->data(0, kTripRole).toString().isEmpty()) item = item->child(0);
    const QString trip = item->data(0, kTripRole).toString();
    if (trip.isEmpty() || trip == tripId_) return;
    tripId_ = trip;
    appsettings::open()->setValue(QStringLiteral("import/lastTrip"), trip);
    rebuild();
  });
  resize(1100, 700);
}

GtfsImportDialog::ReplaceAsker GtfsImportDialog::setReplaceAsker(ReplaceAsker asker) {
  return std::exchange(replaceAsker(), asker ? std::move(asker) : ReplaceAsker(askReplace));
}

QString GtfsImportDialog::chooserStart(const QString& lastFeed) {
  // The folder the feed read last lies in (that folder itself when it was one): a folder chooser
  // given a zip's path would offer the zip's name as the folder to choose.
  if (lastFeed.isEmpty()) return QString();
  const QFileInfo info(lastFeed);
  return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

GtfsImportDialog::~GtfsImportDialog() {
  // The feed goes with the dialog, and its memory back to the system.
  feed_.reset();
  gtfs::releaseMemory();
}

void GtfsImportDialog::chooseFile() {
  auto s = appsettings::open();
  const QString start = chooserStart(s->value(QStringLiteral("import/lastFeed")).toString());
  const QString file = QFileDialog::getOpenFileName(this, tr("GTFS フィードの zip"), start,
                                                    tr("GTFS フィード (*.zip);;すべてのファイル (*)"));
  if (!file.isEmpty()) openFeed(file);
}

void GtfsImportDialog::chooseFolder() {
  auto s = appsettings::open();
  const QString start = chooserStart(s->value(QStringLiteral("import/lastFeed")).toString());
  const QString dir = QFileDialog::getExistingDirectory(this, tr("GTFS フィードのフォルダー"), start);
  if (!dir.isEmpty()) openFeed(dir);
}

void GtfsImportDialog::openFeed(const QString& path) {
  appsettings::open()->setValue(QStringLiteral("import/lastFeed"), path);
  feedPath->setText(QDir::toNativeSeparators(path));
  routeList->clear();
  stopList->setRowCount(0);
  fareTable->clear();
  fareTable->setRowCount(0);
  fareTable->setColumnCount(0);
  feed_.reset();
  result_ = gtfsimport::Result();
  tripId_.clear();
  typedNumbers_.clear();
  importButton->setEnabled(false);
  startButton->setEnabled(false);
  summary->setText(tr("読み込んでいます..."));
  progress->show();
  loading_ = true;
  const int generation = ++generation_;
  // The feed is read and its patterns found on a worker thread; the fare table is built on this
  // one when a pattern is chosen (it is quick, and the code page converter is not shared).
  QPointer<GtfsImportDialog> self(this);
  QThread* worker = QThread::create([self, path, generation] {
    auto feed = std::make_shared<gtfs::Feed>();
    QStringList errors;
    QString error;
    std::unique_ptr<gtfs::FeedFiles> files = gtfs::openImportFeed(path, error);
    if (!files)
      errors << error;
    else
      gtfs::loadFeed(*files, *feed, errors);
    QVector<QVector<gtfs::Pattern>> pats;
    if (errors.isEmpty()) {
      pats = gtfs::allPatterns(*feed);
      // Only the trips in the list are ever built: the rest of stop_times.txt goes.
      gtfs::keepListable(*feed);
    } else {
      *feed = gtfs::Feed();
      gtfs::releaseMemory();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, generation, feed, errors, pats] {
          if (self && self->generation_ == generation) self->feedLoaded(feed, errors, pats);
        },
        Qt::QueuedConnection);
  });
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

void GtfsImportDialog::feedLoaded(std::shared_ptr<gtfs::Feed> feed, QStringList errors,
                                  QVector<QVector<gtfs::Pattern>> patterns) {
  loading_ = false;
  progress->hide();
  if (!errors.isEmpty()) {
    summary->setText(tr("このフィードは読めません:\n") + errors.join(QLatin1Char('\n')));
    emit loaded(false);
    return;
  }
  feed_ = std::move(feed);
  // The list was made for every day: another day chosen meanwhile is listed now.
  if (chosenDay().kind != gtfs::ServiceDay::Kind::Any) patterns = gtfs::allPatterns(*feed_, chosenDay());
  fillList(patterns);
  // The pattern chosen last time when the feed still has it, else the first.
  const QString last = appsettings::open()->value(QStringLiteral("import/lastTrip")).toString();
  if (last.isEmpty() || !choose(last))
    if (const QStringList trips = listedTrips(); !trips.isEmpty()) choose(trips.front());
  emit loaded(true);
}

gtfs::ServiceDay GtfsImportDialog::chosenDay() const {
  gtfs::ServiceDay day;
  const gtfs::ServiceDay::Kind kinds[] = {gtfs::ServiceDay::Kind::Any, gtfs::ServiceDay::Kind::Weekday,
                                          gtfs::ServiceDay::Kind::Saturday, gtfs::ServiceDay::Kind::Holiday,
                                          gtfs::ServiceDay::Kind::Date};
  day.kind = kinds[std::clamp(serviceDay->currentIndex(), 0, 4)];
  if (day.kind == gtfs::ServiceDay::Kind::Date) day.date = serviceDate->date();
  return day;
}

void GtfsImportDialog::dayChanged() {
  serviceDate->setVisible(chosenDay().kind == gtfs::ServiceDay::Kind::Date);
  if (!feed_) return;
  const QString trip = tripId_;
  fillList(gtfs::allPatterns(*feed_, chosenDay()));
  // The trip chosen stays when it runs that day.
  if (!trip.isEmpty() && choose(trip)) return;
  if (const QStringList trips = listedTrips(); !trips.isEmpty()) {
    choose(trips.front());
    return;
  }
  // No trip runs that day: nothing to import.
  tripId_.clear();
  result_ = gtfsimport::Result();
  stopList->setRowCount(0);
  fareTable->clear();
  fareTable->setRowCount(0);
  fareTable->setColumnCount(0);
  updateButtons();
}

void GtfsImportDialog::fillList(const QVector<QVector<gtfs::Pattern>>& patterns) {
  routeList->clear();
  int listed = 0;
  // Routes that share a parent route (jp_parent_route_id: the ways and branches of one line) go
  // under it, in the order the first of them comes; a route's patterns under their direction where
  // it runs both ways.
  QHash<QString, QTreeWidgetItem*> parents;
  for (int i = 0; i < feed_->routes.size(); ++i) {
    const gtfs::Route& r = feed_->routes[i];
    if (patterns.value(i).isEmpty() && chosenDay().kind != gtfs::ServiceDay::Kind::Any) continue;
    ++listed;
    QTreeWidgetItem* parent = nullptr;
    if (!r.parentId.isEmpty()) {
      parent = parents.value(r.parentId);
      if (!parent) {
        parent = new QTreeWidgetItem(routeList, {r.parentId});
        parent->setToolTip(0, tr("親系統 (jp_parent_route_id)"));
        parent->setExpanded(true);
        parents.insert(r.parentId, parent);
      }
    }
    const QStringList texts{routeLabel(r), r.shortName.trimmed().isEmpty() ? QString() : r.longName};
    auto* item = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(routeList, texts);
    item->setToolTip(0, r.id);
    item->setToolTip(1, r.longName);
    // 往路 (1) first, then 復路 (0), then any other the feed gives.
    auto rank = [](int direction) { return direction == 1 ? -3 : direction == 0 ? -2 : direction < 0 ? 1 << 30 : direction; };
    QHash<int, QTreeWidgetItem*> directions;
    for (const gtfs::Pattern& p : patterns.value(i)) directions.insert(p.direction, nullptr);
    QList<int> order = directions.keys();
    std::sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    if (directions.size() > 1)
      for (int key : order) {
        auto it = directions.find(key);
        const QString name = it.key() == 1   ? tr("往路")
                             : it.key() == 0 ? tr("復路")
                             : it.key() < 0  ? tr("方向なし")
                                             : tr("方向 %1").arg(it.key());
        *it = new QTreeWidgetItem(item, {name});
        (*it)->setToolTip(0, QStringLiteral("direction_id %1").arg(it.key()));
        (*it)->setExpanded(true);
      }
    for (const gtfs::Pattern& p : patterns.value(i)) {
      QTreeWidgetItem* under = directions.size() > 1 ? directions.value(p.direction) : item;
      auto* child =
          new QTreeWidgetItem(under, {p.tripId, p.headsign, QString::number(p.stopIds.size()), QString::number(p.trips),
                                      p.section ? QString::number(p.section) : QString(), p.interval});
      child->setData(0, kTripRole, p.tripId);
      child->setData(0, kSectionRole, p.section);
      child->setToolTip(0, p.tripId);
      child->setToolTip(1, p.headsign);
    }
    item->setExpanded(true);
  }
  const gtfs::ServiceDay day = chosenDay();
  summary->setText(day.kind == gtfs::ServiceDay::Kind::Any
                       ? tr("系統 %1 本を読みました。取り込む便を選んでください。").arg(feed_->routes.size())
                   : listed
                       ? tr("%1 に走る便の系統 %2 本です。取り込む便を選んでください。").arg(day.label()).arg(listed)
                       : tr("%1 に走る便はありません。").arg(day.label()));
}

bool GtfsImportDialog::choose(const QString& tripId) {
  for (QTreeWidgetItemIterator it(routeList); *it; ++it)
    if ((*it)->data(0, kTripRole).toString() == tripId) {
      routeList->setCurrentItem(*it);
      return true;
    }
  return false;
}

QStringList GtfsImportDialog::listedTrips() const {
  QStringList out;
  for (QTreeWidgetItemIterator it(routeList); *it; ++it)
    if (const QString trip = (*it)->data(0, kTripRole).toString(); !trip.isEmpty()) out << trip;
  return out;
}

void GtfsImportDialog::rebuild() {
  if (!feed_ || tripId_.isEmpty()) return;
  gtfsimport::Options o;
  o.replace = replaceUnwritable->isChecked();
  o.minorUnits = minorUnits->isChecked();
  const QString previousTrip = result_.tripId;
  // The class chosen stays while the trip does; another trip starts from its default class.
  if (previousTrip == tripId_ && !result_.fareClasses.isEmpty()) o.fareClass = fareClass->currentText();
  const QString previousRoute = result_.routeId;
  result_ = gtfsimport::build(*feed_, tripId_, o);
  fareClass->clear();
  fareClass->addItems(result_.fareClasses);
  fareClass->setCurrentText(result_.fareClass);
  fareClass->setVisible(!result_.fareClasses.isEmpty());
  fareClassLabel_->setVisible(!result_.fareClasses.isEmpty());
  if (const auto typed = typedNumbers_.constFind(tripId_); typed != typedNumbers_.constEnd()) {
    routeNumber->setText(*typed);
  } else if (result_.routeId != previousRoute || previousTrip != tripId_ || routeNumber->text().isEmpty()) {
    const gtfs::Route* r = feed_->route(result_.routeId);
    const QDir fares(options::fareFolder().isEmpty() ? QStringLiteral(".") : options::fareFolder());
    routeNumber->setText(r ? gtfsimport::proposedNumber(*r,
                                                        [&](const QString& n) {
                                                          return QFileInfo::exists(fares.filePath(
                                                              operation::routefiles::name(
                                                                  operation::routefiles::Kind::Fares, n)));
                                                        })
                           : QString());
  }
  showResult();
}

void GtfsImportDialog::showResult() {
  const gtfsimport::Result& r = result_;
  stopList->setRowCount(int(r.stops.size()));
  for (int i = 0; i < r.stops.size(); ++i) {
    const gtfsimport::StopLine& s = r.stops[i];
    const QString ticket = s.ticket ? QString::number(s.ticket) : QString();
    const QString name = s.boardName + (s.alighting ? QString() : tr(" (乗車のみ)")) +
                         (s.boarding || i == r.stops.size() - 1 ? QString() : tr(" (降車のみ)"));
    const QString texts[] = {name, ticket, s.reading, s.en};
    for (int c = 0; c < 4; ++c) stopList->setItem(i, c, new QTableWidgetItem(texts[c]));
    stopList->setVerticalHeaderItem(i, new QTableWidgetItem(QString::number(i + 1)));
  }
  // The fare table as operators print it: a stop a row, a ticket a column, the fares below the
  // stair of the boarding stops.
  fareTable->clear();
  const int tickets = std::min(r.tickets, 30);
  fareTable->setRowCount(int(r.rows.size()));
  fareTable->setColumnCount(tickets);
  for (int t = 1; t <= tickets; ++t)
    fareTable->setHorizontalHeaderItem(t - 1, new QTableWidgetItem(QString::number(t)));
  for (int j = 0; j < int(r.rows.size()); ++j) {
    fareTable->setVerticalHeaderItem(j,
                                     new QTableWidgetItem(QStringLiteral("%1 %2").arg(j + 1).arg(r.rows[j].StopName)));
    for (int t = 1; t <= tickets; ++t) {
      auto* cell = new QTableWidgetItem(fareText(r.rows[j].Col[size_t(t)]));
      cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (r.rows[j].SeiriNum == t) cell->setBackground(QColor(255, 236, 179));
      fareTable->setItem(j, t - 1, cell);
    }
  }
  QStringList lines = r.ok ? r.summary() : r.errors;
  if (!r.ok) lines.prepend(tr("この便は取り込めません:"));
  summary->setText(lines.join(QLatin1Char('\n')));
  updateButtons();
}

bool GtfsImportDialog::importChosen() {
  if (!result_.ok) return false;
  const QString number = gtfsimport::routeFileNumber(routeNumber->text());
  if (number.isEmpty()) {
    MsgBox(tr("保存する系統番号を 5 桁までの数字で入力してください。"), mb::Exclamation);
    return false;
  }
  const QString fareDir = options::fareFolder(), tapeDir = options::tapeFolder();
  // Any of the route's files already there (the fare file, its announcements, its side files) is
  // replaced only when the operator has seen what changes and says so.
  const QStringList existing = gtfsimport::existingFiles(number, fareDir, tapeDir);
  if (!existing.isEmpty() &&
      !replaceAsker()(
          tr("系統 %1 のファイル (%2) はすでにあります。置き換えますか？").arg(number, existing.join(tr("、"))),
          gtfsimport::changes(result_, number, fareDir)))
    return false;
  QString error;
  if (!gtfsimport::write(result_, number, fareDir, tapeDir, error)) {
    MsgBox(tr("取り込めませんでした。何も書き込んでいません。\r\n") + error, mb::Critical, tr("GTFSから取り込み"));
    return false;
  }
  QString text = tr("系統 %1 として取り込みました (停留所 %2、整理券 %3 枚)。")
                     .arg(number)
                     .arg(result_.stops.size())
                     .arg(result_.tickets);
  const bool start = start_ && operation::trip().enabled(operation::Op::Reset);
  if (start_ && !start) text += tr("\r\n表示消去中か、ほかの画面が開いているため、運行はまだ始めていません。");
  if (!start) text += tr("\r\n集中操作盤で 系統 %1、区間 1 を入力して リセット を押してください。").arg(number);
  if (!result_.warnings.isEmpty()) text += QStringLiteral("\r\n\r\n") + result_.warnings.join(QStringLiteral("\r\n"));
  MsgBox(text, mb::Information, tr("GTFSから取り込み"));
  started_ = start ? number : QString();
  return true;
}

void GtfsImportDialog::updateButtons() {
  const bool numbered = !gtfsimport::routeFileNumber(routeNumber->text()).isEmpty();
  const bool ready = result_.ok && numbered;
  // The buttons stay grey until there is a number to save as: say so beside the box.
  numberHint->setText(result_.ok && !numbered ? tr("系統番号がありません。5 桁までの数字を入力してください")
                                              : QString());
  importButton->setEnabled(ready);
  startButton->setEnabled(ready);
}

bool GtfsImportDialog::importAndStart() {
  start_ = true;
  const bool written = importChosen();
  start_ = false;
  if (!written) return false;
  const QString number = std::exchange(started_, QString());
  accept();
  // The route is set as リセット sets it: its sound, the lamp test, then the first stop.
  return !number.isEmpty() && operation::trip().setRoute(number, QStringLiteral("1"));
}

namespace gtfsimport {
void installPanelMenu() {
  panelmenu::add({QStringLiteral("GTFSから取り込み..."),
                  [] {
                    // One dialog, not modal: the panel and the board keep working while a feed is read.
                    static QPointer<GtfsImportDialog> dialog;
                    if (!dialog) {
                      dialog = new GtfsImportDialog(panelmenu::panelWindow());
                      dialog->setAttribute(Qt::WA_DeleteOnClose);
                      win::placeBeside(dialog, panelmenu::panelWindow());
                      // It opens on the feed read last time, when that is still there.
                      const QString last = appsettings::open()->value(QStringLiteral("import/lastFeed")).toString();
                      if (!last.isEmpty() && QFileInfo::exists(last)) dialog->openFeed(last);
                    }
                    dialog->show();
                    dialog->raise();
                    dialog->activateWindow();
                  },
                  {},
                  true});
}
}  // namespace gtfsimport
