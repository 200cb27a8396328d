// Small scene components.
