// The start of a program with a window: lock, samples, current folder.
#include "platform/HomeStart.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "platform/MsgBox.h"

namespace home {
std::unique_ptr<Instance> lockOrLeave(const Folders& f, std::function<void()> raise) {
  auto instance = std::make_unique<Instance>(f.settings, std::move(raise));
  if (instance->acquired()) return instance;
  if (!instance->error().isEmpty()) {
    // A folder that cannot be locked (read-only media, say) does not stop the program; it says so.
    std::fprintf(stderr, "584: %s\n", qPrintable(instance->error()));
    return instance;
  }
  const bool raised = instance->askHolderToRaise();
  QString text = QStringLiteral("Tarvel はすでに起動しています");
  const QString where = QStringLiteral("設定フォルダー: %1%2")
                            .arg(QDir::toNativeSeparators(f.settings),
                                 instance->holder() ? QStringLiteral("（プロセス %1）").arg(instance->holder()) : QString());
  std::fprintf(stderr, "584: %s（%s）\n", qPrintable(text), qPrintable(where));
  QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok);
  box.setInformativeText(where + (raised ? QStringLiteral("\n起動中のウィンドウを手前に出しました。") : QString()));
  QTimer::singleShot(5000, &box, &QMessageBox::accept);
  box.exec();
  return nullptr;
}

void enterDataFolder(const Folders& f) {
  if (f.data.isEmpty()) return;
  const SeedResult r = seedSamples(f.samples, f.data);
  QString problem = r.error;
  if (!QDir().mkpath(f.data) || !QDir::setCurrent(f.data))
    problem = QStringLiteral("路線データのフォルダー %1 に入れません").arg(QDir::toNativeSeparators(f.data));
  if (!problem.isEmpty()) MsgBox(problem, mb::OKOnly | mb::Exclamation);
}
}  // namespace home
