// Lists every function of the given scripts whose body runs over the most
// lines allowed (as clang-tidy counts a C++ body: from the line of its
// opening brace to the line of its closing one), one "FILE:LINE: NAME (N
// lines)" each; exits 1 when there is any. A script's wrapper, a function
// called at once at its top level to keep its names to itself, holds the
// script rather than being a function of it, and is not counted.
//
//   node .ci/function_length.js LIMIT FILE...
"use strict";
const fs = require("fs");
const acorn = require("acorn");

const limit = Number(process.argv[2]);
const files = process.argv.slice(3);
let over = 0;

function nameOf(node, parent) {
  if (node.id) return node.id.name;
  if (parent && parent.type === "VariableDeclarator" && parent.id.type === "Identifier") return parent.id.name;
  if (parent && (parent.type === "Property" || parent.type === "MethodDefinition") && parent.key) {
    return parent.key.name || String(parent.key.value);
  }
  if (parent && parent.type === "AssignmentExpression" && parent.left.type === "MemberExpression") {
    return parent.left.property.name || "(assigned)";
  }
  return "(anonymous)";
}

// A function called where it stands, as a statement of the script itself.
function isWrapper(node, parent, grandparent, depth) {
  return depth === 3 && parent && parent.type === "CallExpression" && parent.callee === node &&
    grandparent && grandparent.type === "ExpressionStatement";
}

function visit(node, parent, grandparent, depth, file) {
  if (!node || typeof node.type !== "string") return;
  if (/^(FunctionDeclaration|FunctionExpression|ArrowFunctionExpression)$/.test(node.type) &&
      node.body.type === "BlockStatement" && !isWrapper(node, parent, grandparent, depth)) {
    const lines = node.body.loc.end.line - node.body.loc.start.line;
    if (lines > limit) {
      console.log(`${file}:${node.loc.start.line}: ${nameOf(node, parent)} (${lines} lines)`);
      over += 1;
    }
  }
  for (const key of Object.keys(node)) {
    if (key === "loc") continue;
    const child = node[key];
    if (Array.isArray(child)) {
      for (const item of child) visit(item, node, parent, depth + 1, file);
    } else if (child && typeof child.type === "string") {
      visit(child, node, parent, depth + 1, file);
    }
  }
}

for (const file of files) {
  const text = fs.readFileSync(file, "utf8");
  let tree;
  try {
    tree = acorn.parse(text, { ecmaVersion: "latest", sourceType: "script", locations: true, allowHashBang: true });
  } catch (error) {
    tree = acorn.parse(text, { ecmaVersion: "latest", sourceType: "module", locations: true });
  }
  visit(tree, null, null, 0, file);
}
process.exit(over > 0 ? 1 : 0);
