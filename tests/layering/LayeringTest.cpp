// The folders include each other in one direction only: the sources are read
// and every include that crosses folders is checked against FolderLayers.h.
#include "FolderLayers.h"
#include "LayeringScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The checked tree; TheScanReadsTheWholeTree fails if this points at a folder with few sources, so
// the other checks cannot pass by reading nothing.
const QString kSourceRoot = QStringLiteral(TRIAGON_SOURCE_DIR);

// Makes the parent folders first, since QFile opens no file in a missing folder. A failed ASSERT
// returns from this helper only, not from the calling test.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(Layering, EveryIncludeAcrossFoldersIsListed)
{
    // Each stray include is reported as its own failure, so one run lists all of them rather than
    // stopping at the first.
    const QStringList stray = includesAgainst(folderLayers(), crossFolderIncludes(kSourceRoot));
    for (const QString &include : stray)
        ADD_FAILURE() << "include against the folder layers (tests/layering/FolderLayers.h): " << include.toStdString();
}

TEST(Layering, EveryListedEdgeIsUsed)
{
    // A listed edge nothing uses would let a later include slip through unseen.
    const QStringList unused = unusedEdges(folderLayers(), crossFolderIncludes(kSourceRoot));
    for (const QString &edge : unused)
        ADD_FAILURE() << "listed but no include uses it, remove it from tests/layering/FolderLayers.h: " << edge.toStdString();
}

TEST(Layering, TheListedEdgesFormNoCycle)
{
    // The cycle comes back as an empty string when there is none; comparing std::strings prints
    // the found path, such as "a -> b -> c -> a", on failure.
    EXPECT_EQ(cycleIn(folderLayers()).toStdString(), "");
}

TEST(Layering, FFmpegIsIncludedOnlyByTheMediaEngines)
{
    // The engines' folders under media/ read files through FFmpeg; every other
    // folder, the media widgets among them, sees only their types.
    const QRegularExpression ffmpeg(QStringLiteral(R"re(^\s*#\s*include\s*<lib(av|sw)[a-z]*/)re"), QRegularExpression::MultilineOption);
    // Paths here are relative to the source root and need a folder below media/:
    // "Triagon/media/decode/X.cpp" matches, while "Triagon/media/ui/P.cpp" and a file directly in
    // Triagon/media/ do not.
    const QRegularExpression engines(QStringLiteral("^Triagon/media/(?!ui/)[^/]+/"));
    int withFFmpeg = 0;
    for (const char *top : {"Triagon", "AppUpdates"}) {
        QDirIterator it(kSourceRoot + u'/' + QLatin1String(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            const QString relative = QDir(kSourceRoot).relativeFilePath(file.fileName());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
            // MultilineOption lets ^ match at each line, so an include of <libav…/> or <libsw…/>
            // anywhere in the file counts.
            if (!ffmpeg.match(QString::fromUtf8(file.readAll())).hasMatch())
                continue;
            ++withFFmpeg;
            EXPECT_TRUE(engines.match(relative).hasMatch()) << relative.toStdString() << " includes FFmpeg outside the media engines";
        }
    }
    // Without at least one FFmpeg include found, a broken pattern would make every file pass.
    EXPECT_GT(withFFmpeg, 0);
}

TEST(Layering, TheScanReadsTheWholeTree)
{
    // Without this a wrong source root would make the checks above pass on nothing.
    int files = 0;
    const QList<FolderInclude> includes = crossFolderIncludes(kSourceRoot, &files);
    EXPECT_GT(files, 300);
    const auto seen = [&](const QString &from, const QString &to) {
        return std::any_of(includes.cbegin(), includes.cend(), [&](const FolderInclude &i) { return i.from == from && i.to == to; });
    };
    // Edges known to exist in the sources: if the scan missed folders, one of these would be
    // absent.
    EXPECT_TRUE(seen("grid", "media/ui"));
    EXPECT_TRUE(seen("window", "grid"));
    EXPECT_TRUE(seen("app/ui", "window"));
}

TEST(Layering, AnIncludeAgainstTheLayersIsReportedWhereItIs)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Of these five lines, the own-folder include, the folderless "Local.h" and <QWidget> give no
    // edge; app/widgets is allowed for media/ui; the indented "#  include" of grid still counts.
    writeFile(root.filePath("Triagon/media/ui/Player.cpp"), "#include \"media/ui/Player.h\"\n"
                                                            "#include \"Local.h\"\n"
                                                            "#include <QWidget>\n"
                                                            "#include \"app/widgets/Reveal.h\"\n"
                                                            "  #  include \"grid/ClipGridView.h\"\n");
    writeFile(root.filePath("AppUpdates/Notes.cpp"), "#include \"window/MainWindow.h\"\n");
    writeFile(root.filePath("Triagon/newfolder/Thing.h"), "#include \"app/ThemeColor.h\"\n");

    int files = 0;
    // Three files give four edges: media/ui to app/widgets and grid, AppUpdates to window,
    // newfolder to app.
    const QList<FolderInclude> includes = crossFolderIncludes(root.path(), &files);
    EXPECT_EQ(files, 3);
    EXPECT_EQ(includes.size(), 4);
    // newfolder has no rule at all, so any include from it is reported; each report reads
    // "path:line  from -> to".
    QStringList stray = includesAgainst(folderLayers(), includes);
    // Sorted because the order the files are read in is not fixed.
    stray.sort();
    EXPECT_EQ(stray, QStringList({"AppUpdates/Notes.cpp:1  AppUpdates -> window", "Triagon/media/ui/Player.cpp:5  media/ui -> grid",
                                  "Triagon/newfolder/Thing.h:1  newfolder -> app"}));
}

TEST(Layering, ACycleAmongTheRulesIsFoundUnlessItsEdgeIsSetAside)
{
    const QList<FolderRule> rules = {
        {"a", {"b"}},
        {"b", {"c", "d"}},
        {"c", {"a"}},
        {"d", {}},
    };
    EXPECT_EQ(cycleIn(rules), "a -> b -> c -> a");
    // c reaches b and a, but nothing leads back to c, and b and a end, so no cycle.
    EXPECT_EQ(cycleIn({{"a", {"b"}}, {"b", {}}, {"c", {"b", "a"}}}), "");

    const QList<FolderInclude> includes = {{"x.cpp", 1, "a", "b"}, {"y.cpp", 2, "b", "c"}};
    // Only a -> b and b -> c are used; the other listed edges come back in rule order.
    EXPECT_EQ(unusedEdges(rules, includes), QStringList({"b -> d", "c -> a"}));
}

} // namespace
