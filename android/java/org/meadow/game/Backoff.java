package org.meadow.game;

/**
 * How long to wait before connecting to a service again: a second after the first failure,
 * twice as long after each further one, at most five minutes; back to a second once a
 * connection holds. No Android API here, so it is tested in a plain JVM.
 */
public final class Backoff {
    static final long FIRST_MILLIS = 1000;
    static final long LONGEST_MILLIS = 5 * 60 * 1000;

    private long next = FIRST_MILLIS;

    /** The wait before the next attempt; each call doubles the one after it. */
    public synchronized long nextDelayMillis() {
        long delay = next;
        next = Math.min(LONGEST_MILLIS, next * 2);
        return delay;
    }

    /** A connection was made: the next failure waits a second again. */
    public synchronized void reset() {
        next = FIRST_MILLIS;
    }
}
