// Keeps the library target valid until its first form lands.
