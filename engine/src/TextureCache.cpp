#include "engine/TextureCache.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/TexturePatch.h"

namespace engine {

// Carries a result from decode to makeTexture, across threads for async loads. ok turns true as
// the last step, so an early return reads as failure.
struct DecodedImage {
    std::vector<uint8_t> pixels;
    PixelFormat format = PixelFormat::RGBA8888;
    int width = 0, height = 0;
    bool premultiplied = false;
    bool ok = false;
    bool sizeOnly = false;  // read for its header: no pixels
};

namespace {
// Runs on the main thread or the loader thread: touches no engine state but the file system.
DecodedImage decode(const std::string& name, PixelFormat defaultFormat, bool pvrPremultiplied, bool pixels) {
    DecodedImage out;
    std::vector<uint8_t> bytes;
    if (!FileUtils::instance().getData(name, bytes)) return out;  // logged
    const ImageFileKind kind = sniffImageKind(bytes.data(), bytes.size());
    if (!pixels) {
        ImageHeader h;
        if (!readImageHeader(bytes.data(), bytes.size(), h, name.c_str())) return out;  // logged
        // The format and alpha the decoded texture would have had.
        out.width = h.width;
        out.height = h.height;
        out.format = kind == ImageFileKind::Png ? defaultFormat : h.format;
        out.premultiplied = kind == ImageFileKind::Png || h.premultiplied || pvrPremultiplied;
        out.sizeOnly = true;
        out.ok = true;
        return out;
    }
    Image img;
    if (!img.initWithData(bytes.data(), bytes.size(), name.c_str())) return out;  // logged
    if (kind == ImageFileKind::Png) {
        // Every texture is premultiplied, like the sheets: filtering between texels
        // then never darkens an edge, and a picture moved into a sheet draws the same.
        img.premultiplyAlpha();
        // Plain images take the default format; compressed textures keep the one they were made in.
        if (img.pixelFormat() != defaultFormat) img = img.convertedTo(defaultFormat);
    } else if (pvrPremultiplied) {
        img.setPremultipliedFlag(true);
    }
    // The pictures of another language laid over the texture's own (TexturePatch.h).
    // By the texture's file name alone: a sheet may name its texture by a full path.
    const size_t slash = name.find_last_of('/');
    const std::string patchName = (slash == std::string::npos ? name : name.substr(slash + 1)) + ".patch";
    if (kind != ImageFileKind::Png && FileUtils::instance().isFileExist(patchName)) {
        std::vector<uint8_t> patchBytes;
        TexturePatch patch;
        if (img.pixelFormat() != PixelFormat::RGBA8888)
            log("texture patch %s: the texture is not RGBA8888; it stays as it is", patchName.c_str());
        else if (FileUtils::instance().getData(patchName, patchBytes) && patch.parse(patchBytes, patchName))
            patch.apply(img.data(), img.width(), img.height(), patchName);
    }
    out.width = img.width();
    out.height = img.height();
    out.format = img.pixelFormat();
    out.premultiplied = img.hasPremultipliedAlpha();
    out.pixels = std::move(img.data());
    out.ok = true;
    return out;
}
}  // namespace

struct TextureCache::Loader {
    struct Job {
        std::string name;
        // The settings are copied when the load is requested, so later changes to the cache do not
        // affect waiting jobs.
        PixelFormat format;
        bool pvrPremultiplied;
        bool pixels;
        std::function<void(Texture2D*)> done;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::thread thread;
    bool quit = false;
    size_t inFlight = 0;  // requested and not yet delivered

    ~Loader() { stop(); }
    // Joins the thread; jobs it had not started are forgotten (their completions never run).
    void stop() {
        std::deque<Job> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
            dropped.swap(jobs);
            // The min keeps the unsigned count from wrapping below zero.
            inFlight -= std::min(inFlight, dropped.size());
        }
        wake.notify_all();
        // Waits for a decode in progress; its result still reaches the scheduler.
        if (thread.joinable()) thread.join();
        // Outside the lock: a completion may hold the last reference to a layer.
        dropped.clear();
    }
};

namespace {
// The cache itself is never destroyed, but what its thread reads through (file
// search paths, the log) are statics: a process that exits while an image is
// being decoded must stop the thread before those go.
void stopLoaderAtExit() { TextureCache::getInstance()->shutdownLoader(); }

void stopLoaderBeforeStaticsGo() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Built before the handler is registered, so destroyed after it has run.
    FileUtils::instance();
    setLogSink(setLogSink(LogSink()));
    std::atexit(stopLoaderAtExit);
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

TextureCache::TextureCache() : m_loader(std::make_unique<Loader>()) {}

TextureCache::~TextureCache() { shutdownLoader(); }

// May move the pixels out of img, so call it once per image. The map's reference keeps the
// texture; callers get a bare pointer.
Texture2D* TextureCache::makeTexture(const std::string& key, DecodedImage& img) {
    Texture2D* t = img.sizeOnly ? Texture2D::createWithoutPixels(img.format, img.width, img.height, img.premultiplied)
                                : Texture2D::create(std::move(img.pixels), img.format, img.width, img.height,
                                                    img.premultiplied);
    if (!t) return nullptr;
    t->setKey(key);
    m_textures[key] = t;
    return t;
}

Texture2D* TextureCache::addImage(const std::string& fileName) {
    if (Texture2D* t = getTextureForKey(fileName)) return t;
    DecodedImage img = decode(fileName, m_defaultFormat, m_pvrPremultiplied, m_decodePixels);
    // A failure is not remembered, so the next request reads the file again.
    if (!img.ok) {
        if (m_strict) log("error: missing image \"%s\"", fileName.c_str());
        return nullptr;
    }
    return makeTexture(fileName, img);
}

void TextureCache::addImageAsync(const std::string& fileName, std::function<void(Texture2D*)> done) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Loader& L = *m_loader;
    {
        std::lock_guard<std::mutex> lock(L.mutex);
        ++L.inFlight;
    }
    if (getTextureForKey(fileName)) {
        // Already there: still answer in a later frame, like a real load.
        scheduler->performInMainThread([this, fileName, done] {
            {
                std::lock_guard<std::mutex> lock(m_loader->mutex);
                --m_loader->inFlight;
            }
            if (done) done(getTextureForKey(fileName));
        });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(L.mutex);
        L.quit = false;
        L.jobs.push_back(Loader::Job{fileName, m_defaultFormat, m_pvrPremultiplied, m_decodePixels, std::move(done)});
        if (!L.thread.joinable()) {
            stopLoaderBeforeStaticsGo();
            L.thread = std::thread([this, scheduler] {
                Loader& loader = *m_loader;
                for (;;) {
                    Loader::Job job;
                    {
                        std::unique_lock<std::mutex> lock(loader.mutex);
                        loader.wake.wait(lock, [&] { return loader.quit || !loader.jobs.empty(); });
                        if (loader.quit) return;
                        job = std::move(loader.jobs.front());
                        loader.jobs.pop_front();
                    }
                    auto img = std::make_shared<DecodedImage>(decode(job.name, job.format, job.pvrPremultiplied, job.pixels));
                    // Moved, not copied: the job's callback may hold a reference to a node, and a
                    // node's count is only ever touched on the main thread.
                    scheduler->performInMainThread([this, job = std::move(job), img] {
                        {
                            std::lock_guard<std::mutex> lock(m_loader->mutex);
                            --m_loader->inFlight;
                        }
                        Texture2D* t = getTextureForKey(job.name);
                        if (!t && img->ok) t = makeTexture(job.name, *img);
                        if (!t && m_strict) log("error: missing image \"%s\"", job.name.c_str());
                        if (job.done) job.done(t);
                    });
                }
            });
        }
    }
    L.wake.notify_one();
}

Texture2D* TextureCache::getTextureForKey(const std::string& fileName) const {
    auto it = m_textures.find(fileName);
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture) return;
    // The texture remembers the last key it was stored under, even if older entries remain.
    texture->setKey(key);
    m_textures[key] = texture;
}

void TextureCache::removeTextureForKey(const std::string& fileName) { m_textures.erase(fileName); }

// Removes one entry; a texture stored under two keys stays under the other.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second.get() == texture) {
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeAllTextures() { m_textures.clear(); }

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(m_textures.size());
    for (const auto& t : m_textures) out.push_back(t.first);
    return out;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // One reference is the map's own. Sprite frames hold their textures, so drop unused frames
        // first to free more.
        if (it->second->referenceCount() == 1) {
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

size_t TextureCache::totalMemoryBytes() const {
    size_t n = 0;
    // A texture under two keys is counted twice.
    for (const auto& kv : m_textures) n += kv.second->getMemoryBytes();
    return n;
}

size_t TextureCache::pendingAsyncLoads() const {
    std::lock_guard<std::mutex> lock(m_loader->mutex);
    return m_loader->inFlight;
}

void TextureCache::shutdownLoader() {
    // Can be repeated: a second call finds no jobs and no thread to join.
    if (m_loader) m_loader->stop();
}

}  // namespace engine
