// The formdef room; its code lives beside this file.
namespace varnel {}
