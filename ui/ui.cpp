// The ui room; its code lives beside this file.
namespace varnel {}
