package org.meadow.game;

import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.Executor;

/**
 * The executor of the game's thread, for the host's threads (the billing library answers on
 * the main thread, the game runs on its own): a task waits here, the game is woken, and at
 * the start of its next frame it runs every waiting task on its own thread.
 *
 * <p>While the game's frame loop stands still (in the background) the tasks wait; they run in
 * the order they came. No Android API here either.
 */
public final class GameThread implements Executor {
    private static final ConcurrentLinkedQueue<Runnable> waiting = new ConcurrentLinkedQueue<>();

    @Override
    public void execute(Runnable task) {
        if (task == null) return;
        waiting.add(task);
        wakeGameThread();
    }

    /** Called by the game on its thread after a wake-up: runs what is waiting. */
    static void runWaiting() {
        for (Runnable task; (task = waiting.poll()) != null; ) {
            try {
                task.run();
            } catch (RuntimeException e) {
                // One bad task must not keep the ones behind it from running.
                GameBridge.warn("a task on the game's thread threw " + e);
            }
        }
    }

    /** Asks the game to call runWaiting on its thread soon (any thread may call it). */
    static native void wakeGameThread();
}
