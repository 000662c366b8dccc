package android.content;

// android.content.ActivityNotFoundException (API 1): unchecked.
public class ActivityNotFoundException extends RuntimeException {}
