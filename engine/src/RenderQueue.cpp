/*
 * Records drawing as a list of commands over one shared vertex array, merging neighbours to keep
 * the list short. Triangles extend the last command when its texture, blend mode and vertex range
 * allow. A clip closed and reopened at once with the same shape is resumed, which lets the drawing
 * inside it go on batching.
 */
#include "engine/RenderQueue.h"

namespace engine {

void RenderQueue::addTriangles(Texture2D* texture, BlendMode blend, const Vertex* v, size_t count) {
    if (count == 0) return;
    if (!m_commands.empty()) {
        DrawCommand& last = m_commands.back();
        // The range must also end where the array ends, because a command describes one contiguous
        // run. A batch with first 0 and count 6 can grow only while the array holds 6 vertices.
        if (last.kind == DrawCommand::Kind::Triangles && last.texture == texture && last.blend == blend &&
            last.first + last.count == m_vertices.size()) {
            m_vertices.insert(m_vertices.end(), v, v + count);
            last.count += count;
            return;
        }
    }
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Triangles;
    cmd.texture = texture;
    cmd.blend = blend;
    cmd.first = m_vertices.size();
    cmd.count = count;
    m_vertices.insert(m_vertices.end(), v, v + count);
    m_commands.push_back(std::move(cmd));
}

void RenderQueue::addQuad(Texture2D* texture, BlendMode blend, const Vertex q[4]) {
    if (!m_commands.empty()) {
        DrawCommand& last = m_commands.back();
        if (last.kind == DrawCommand::Kind::Triangles && last.texture == texture && last.blend == blend &&
            last.first + last.count == m_vertices.size()) {
            // The common case: one more sprite in the same batch.
            const size_t at = m_vertices.size();
            m_vertices.resize(at + 6);
            Vertex* v = &m_vertices[at];
            v[0] = q[0];
            v[1] = q[1];
            v[2] = q[2];
            // Corners 1 and 2 form the shared diagonal, so the triangles are 0,1,2 and 2,1,3.
            v[3] = q[2];
            v[4] = q[1];
            v[5] = q[3];
            last.count += 6;
            return;
        }
    }
    const Vertex tri[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
    addTriangles(texture, blend, tri, 6);
}

void RenderQueue::beginClip(const std::vector<Vec2>& worldTriangles, bool inverted) {
    // The remembered index is usable only while the ClipEnd is still the last command; anything
    // drawn since makes a resume wrong.
    if (m_lastClosedClip != kNone && !m_commands.empty() && m_commands.back().kind == DrawCommand::Kind::ClipEnd) {
        const DrawCommand& closed = m_commands[m_lastClosedClip];
        bool same = closed.inverted == inverted && closed.count == worldTriangles.size();
        for (size_t i = 0; same && i < worldTriangles.size(); ++i)
            same = m_vertices[closed.first + i].pos == worldTriangles[i];
        if (same) {
            // Removing the ClipEnd reopens the earlier clip, whose index goes back on the stack
            // for the next endClip.
            m_commands.pop_back();
            m_openClips.push_back(m_lastClosedClip);
            m_lastClosedClip = kNone;
            return;
        }
    }
    m_lastClosedClip = kNone;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::ClipBegin;
    cmd.inverted = inverted;
    cmd.first = m_vertices.size();
    cmd.count = worldTriangles.size();
    for (const Vec2& p : worldTriangles) m_vertices.push_back(Vertex{p, {}, {}});
    // Stores the index the ClipBegin is about to get, so this precedes the push.
    m_openClips.push_back(m_commands.size());
    m_commands.push_back(std::move(cmd));
}

void RenderQueue::endClip() {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::ClipEnd;
    m_commands.push_back(std::move(cmd));
    m_lastClosedClip = kNone;
    if (!m_openClips.empty()) {
        m_lastClosedClip = m_openClips.back();
        m_openClips.pop_back();
    }
}

void RenderQueue::addText(const DrawCommand& text) {
    m_lastClosedClip = kNone;
    m_commands.push_back(text);
    // Set on the stored copy, so the caller's kind does not matter.
    m_commands.back().kind = DrawCommand::Kind::Text;
}

}  // namespace engine
