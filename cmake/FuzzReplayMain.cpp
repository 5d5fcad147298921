// Replays a fuzz target's saved inputs in the ordinary build, so every input that
// once found a fault (and every seed) keeps being checked by CTest without libFuzzer.
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int ReplayFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return 1;
  }
  const QByteArray bytes = f.readAll();
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  return 0;
}

int main(int argc, char** argv) {
  // A GUI application (offscreen unless told otherwise), so targets that draw
  // text or pictures can run.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  int failures = 0, count = 0;
  for (int i = 1; i < argc; ++i) {
    const QFileInfo info(QString::fromLocal8Bit(argv[i]));
    if (info.isDir()) {
      for (const QFileInfo& f : QDir(info.filePath()).entryInfoList(QDir::Files, QDir::Name)) {
        failures += ReplayFile(f.filePath());
        ++count;
      }
    } else {
      failures += ReplayFile(info.filePath());
      ++count;
    }
  }
  std::printf("replayed %d inputs\n", count);
  return failures == 0 ? 0 : 1;
}
