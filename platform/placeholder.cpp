// Placeholder translation unit until the platform layer's own sources land.
