/*
 * Keeps opened files and their frame converters between poster decodes, by path, each kind in a
 * map beside a list of paths ordered least recently used first. A decode takes both out, so no two
 * decodes hold the same one at once, and gives them back when it is done. When the path already
 * holds one, the give-back is refused. One mutex guards all the state, but opening a file runs
 * outside it, so a slow open holds up no other caller.
 */
#include "media/posters/PosterAssetPool.h"

#include <QMutexLocker>

FFmpegFormat PosterAssetPool::takeAsset(const QString &path, QString *error)
{
    // The identity is read before the lock, so this disk check holds up no other caller either.
    const FileIdentity identity = FileIdentity::of(path);
    Opener opener;
    {
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_assets.find(path); it != m_assets.end()) {
            FFmpegFormat kept = std::move(it->second.format);
            // A kept asset is reused only when its recorded identity is valid and still matches
            // the file now on disk; otherwise it is dropped here.
            const bool same = it->second.identity == identity && identity.isValid();
            m_assets.erase(it);
            m_assetOrder.removeOne(path);
            if (same)
                return kept;
            // Replaced or gone: its generator was made for the old file too.
            m_generators.erase(path);
            m_generatorOrder.removeOne(path);
        }
        // Counts every attempt, failed opens included. The opener is copied under the lock so it
        // can be called once the lock is let go.
        ++m_filesOpened;
        opener = m_opener;
    }
    // The open runs unlocked: a slow disk delays only this caller, not takes or returns for other
    // paths.
    if (opener)
        return opener(path, error);
    FFmpegFormat format;
    // A failed open yields a fresh, closed format, which returnAsset will refuse to keep.
    if (!format.openForDecoding(path, error))
        return FFmpegFormat();
    return format;
}

void PosterAssetPool::setOpener(Opener opener)
{
    QMutexLocker lock(&m_mutex);
    m_opener = std::move(opener);
}

void PosterAssetPool::returnAsset(const QString &path, FFmpegFormat format)
{
    if (!format.isOpen())
        return;
    const FileIdentity identity = FileIdentity::of(path);
    QMutexLocker lock(&m_mutex);
    if (m_assets.count(path))
        return; // another decode of the file gave its own back first
    m_assets.emplace(path, Asset{std::move(format), identity});
    m_assetOrder.append(path);
    trimAssetsLocked();
}

std::unique_ptr<PosterAssetPool::Generator> PosterAssetPool::takeGenerator(const QString &path, QSize maximumSize)
{
    std::unique_ptr<Generator> generator;
    {
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_generators.find(path); it != m_generators.end()) {
            generator = std::move(it->second);
            m_generators.erase(it);
            m_generatorOrder.removeOne(path);
        }
    }
    if (!generator)
        generator = std::make_unique<Generator>();
    // The size is set on every take, so a reused generator follows the current request rather than
    // the one it was kept with.
    generator->maximumSize = maximumSize;
    return generator;
}

void PosterAssetPool::returnGenerator(const QString &path, std::unique_ptr<Generator> generator)
{
    if (!generator)
        return;
    QMutexLocker lock(&m_mutex);
    // A generator is only kept beside its file's asset.
    if (m_generators.count(path) || !m_assets.count(path))
        return;
    m_generators.emplace(path, std::move(generator));
    m_generatorOrder.append(path);
    trimGeneratorsLocked();
}

void PosterAssetPool::trimAssetsLocked()
{
    // For example, with 51 assets kept, the first path in the order is removed with its generator,
    // leaving 50.
    while (m_assets.size() > size_t(maxAssetPoolSize) && !m_assetOrder.isEmpty()) {
        const QString oldest = m_assetOrder.takeFirst();
        m_assets.erase(oldest);
        // The generator goes with its asset; its place in the generator
        // order is dropped when the generator trim meets it.
        m_generators.erase(oldest);
    }
}

void PosterAssetPool::trimGeneratorsLocked()
{
    // Entries of generators that left with their assets go first.
    m_generatorOrder.removeIf([this](const QString &path) { return !m_generators.count(path); });
    // Once stale entries are gone, the front of the order is always a kept generator.
    while (m_generators.size() > size_t(maxGeneratorPoolSize) && !m_generatorOrder.isEmpty())
        m_generators.erase(m_generatorOrder.takeFirst());
}

void PosterAssetPool::clear()
{
    QMutexLocker lock(&m_mutex);
    m_assets.clear();
    m_assetOrder.clear();
    m_generators.clear();
    m_generatorOrder.clear();
}

int PosterAssetPool::assetCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_assets.size());
}

int PosterAssetPool::generatorCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_generators.size());
}

QStringList PosterAssetPool::assetOrder() const
{
    QMutexLocker lock(&m_mutex);
    return m_assetOrder;
}

QStringList PosterAssetPool::generatorOrder() const
{
    QMutexLocker lock(&m_mutex);
    QStringList order = m_generatorOrder;
    // Stale entries are filtered from a copy, so the reported order matches the map without
    // trimming the pool.
    order.removeIf([this](const QString &path) { return !m_generators.count(path); });
    return order;
}

int PosterAssetPool::filesOpened() const
{
    QMutexLocker lock(&m_mutex);
    return m_filesOpened;
}
