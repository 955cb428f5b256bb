// The start of a program with a window: lock, samples, current folder.
#include "platform/HomeStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "platform/MsgBox.h"

namespace home {
namespace {
// The start's messages through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("HomeStart", japanese); }
}  // namespace

std::unique_ptr<Instance> lockOrLeave(const Folders& f, std::function<void()> raise) {
  auto instance = std::make_unique<Instance>(f.settings, std::move(raise));
  if (instance->acquired()) return instance;
  if (!instance->error().isEmpty()) {
    // A folder that cannot be locked (read-only media, say) does not stop the program; it says so.
    std::fprintf(stderr, "584: %s\n", qPrintable(instance->error()));
    return instance;
  }
  const bool raised = instance->askHolderToRaise();
  QString text = T("Tarvel はすでに起動しています");
  const QString where = T("設定フォルダー: %1%2")
                            .arg(QDir::toNativeSeparators(f.settings),
                                 instance->holder() ? T("（プロセス %1）").arg(instance->holder()) : QString());
  std::fprintf(stderr, "584: %s\n", qPrintable(T("%1（%2）").arg(text, where)));
  QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok);
  box.setInformativeText(where + (raised ? QStringLiteral("\n") + T("起動中のウィンドウを手前に出しました。") : QString()));
  QTimer::singleShot(5000, &box, &QMessageBox::accept);
  box.exec();
  return nullptr;
}

void enterDataFolder(const Folders& f) {
  if (f.data.isEmpty()) return;
  const SeedResult r = seedSamples(f.samples, f.data);
  QString problem = r.error;
  if (!QDir().mkpath(f.data) || !QDir::setCurrent(f.data))
    problem = T("路線データのフォルダー %1 に入れません").arg(QDir::toNativeSeparators(f.data));
  if (!problem.isEmpty()) MsgBox(problem, mb::OKOnly | mb::Exclamation);
}
}  // namespace home
