mine(a, b).
